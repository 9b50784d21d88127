#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

class DodorMapViewModel;

// How the map shows its inspector while it is centred: the docked panel, or the details button with its
// popover. The screen owns the fields (whether the panel is docked, whether the popover is open, the
// hovered nodes) and hands them in; the presentation sizes the panel and the popover and asks the screen
// to change them.
class DodorMapInspectorPresentationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A DodorMapViewModel.
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY changed)
    Q_PROPERTY(QSizeF viewport READ viewport WRITE setViewport NOTIFY changed)
    // The screen's docking: wide enough, wanted and centred.
    Q_PROPERTY(bool docked READ docked WRITE setDocked NOTIFY changed)
    Q_PROPERTY(bool showCompactInspector READ showCompactInspector WRITE setShowCompactInspector NOTIFY changed)
    Q_PROPERTY(QString inspectorHoveredNodeId READ inspectorHoveredNodeId WRITE setInspectorHoveredNodeId NOTIFY hoverChanged)
    Q_PROPERTY(QString canvasHoveredNodeId READ canvasHoveredNodeId WRITE setCanvasHoveredNodeId NOTIFY hoverChanged)
    // The inspector's hover when there is one, else the canvas's.
    Q_PROPERTY(QString highlightedNodeId READ highlightedNodeId NOTIFY hoverChanged)
    Q_PROPERTY(bool hasExploration READ hasExploration NOTIFY changed)
    Q_PROPERTY(bool showsPopover READ showsPopover NOTIFY changed)
    Q_PROPERTY(qreal panelHeight READ panelHeight NOTIFY changed)
    Q_PROPERTY(qreal popoverHeight READ popoverHeight NOTIFY changed)

public:
    static constexpr qreal dockingWidth = 980;
    static constexpr qreal panelInset = 165;
    static constexpr qreal panelMinimumHeight = 260;
    static constexpr qreal panelMaximumHeight = 590;
    static constexpr qreal popoverInset = 40;
    static constexpr qreal popoverMaximumHeight = 620;

    explicit DodorMapInspectorPresentationState(QObject *parent = nullptr);

    DodorMapViewModel *vm() const;
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    void setVm(DodorMapViewModel *vm);
    QSizeF viewport() const { return m_viewport; }
    void setViewport(QSizeF viewport);
    bool docked() const { return m_docked; }
    void setDocked(bool docked);
    bool showCompactInspector() const { return m_showCompactInspector; }
    void setShowCompactInspector(bool shows);
    const QString &inspectorHoveredNodeId() const { return m_inspectorHovered; }
    void setInspectorHoveredNodeId(const QString &id);
    const QString &canvasHoveredNodeId() const { return m_canvasHovered; }
    void setCanvasHoveredNodeId(const QString &id);
    QString highlightedNodeId() const { return m_inspectorHovered.isEmpty() ? m_canvasHovered : m_inspectorHovered; }

    bool hasExploration() const;
    bool showsPopover() const { return m_showCompactInspector && !m_docked && hasExploration(); }
    // The viewport's height less 165, within 260...590.
    qreal panelHeight() const;
    // The viewport's height less 40, at most 620.
    qreal popoverHeight() const;

    // Narrow: opens or closes the popover. Wide (the button shows only after "Hide details"): docks again.
    Q_INVOKABLE void pressDetailsButton();
    // The docked panel's close control.
    Q_INVOKABLE void hideDetails();
    // The popover's inspector leaves before it opens something; a click outside dismisses it too.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void changed();
    // Kept apart so a hover written while the panel goes does not re-run the panel's bindings.
    void hoverChanged();
    void showsInspectorRequested(bool shows);
    void compactInspectorRequested(bool shows);

private:
    QPointer<DodorMapViewModel> m_vm;
    QSizeF m_viewport;
    bool m_docked = false;
    bool m_showCompactInspector = false;
    QString m_inspectorHovered;
    QString m_canvasHovered;
};

} // namespace quorvel
