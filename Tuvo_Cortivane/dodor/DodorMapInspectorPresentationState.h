#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

class DodorMapViewModel;
class NotificationCenter;

// How the map shows its inspector while it is centred: docked as a panel in a wide window while the user
// wants it, otherwise a details button that opens it in a popover (narrow) or docks it again (wide).
// Holds the screen's inspector fields; a new centre docks again and closes the popover.
class DodorMapInspectorPresentationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A DodorMapViewModel.
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY vmChanged)
    Q_PROPERTY(QSizeF viewport READ viewport WRITE setViewport NOTIFY changed)
    Q_PROPERTY(bool showsInspector READ showsInspector WRITE setShowsInspector NOTIFY changed)
    Q_PROPERTY(bool showCompactInspector READ showCompactInspector WRITE setShowCompactInspector NOTIFY changed)
    Q_PROPERTY(QString inspectorHoveredNodeId READ inspectorHoveredNodeId WRITE setInspectorHoveredNodeId NOTIFY hoverChanged)
    Q_PROPERTY(QString canvasHoveredNodeId READ canvasHoveredNodeId WRITE setCanvasHoveredNodeId NOTIFY hoverChanged)
    // The inspector's hover when there is one, else the canvas's.
    Q_PROPERTY(QString highlightedNodeId READ highlightedNodeId NOTIFY hoverChanged)
    Q_PROPERTY(bool hasExploration READ hasExploration NOTIFY changed)
    Q_PROPERTY(bool isDocked READ isDocked NOTIFY changed)
    Q_PROPERTY(qreal panelHeight READ panelHeight NOTIFY changed)
    Q_PROPERTY(qreal popoverHeight READ popoverHeight NOTIFY changed)

public:
    static constexpr qreal dockingWidth = 980;
    static constexpr qreal panelInset = 165;
    static constexpr qreal panelMinimumHeight = 260;
    static constexpr qreal panelMaximumHeight = 590;
    static constexpr qreal popoverInset = 40;
    static constexpr qreal popoverMaximumHeight = 620;
    static inline const QString openCompactInspectorNotification = QStringLiteral("Quorvel.Probe.OpenCompactInspector");

    // Listens for the probe's request on `notifications` (none: the shared centre).
    explicit DodorMapInspectorPresentationState(QObject *parent = nullptr);
    DodorMapInspectorPresentationState(NotificationCenter *notifications, QObject *parent);

    DodorMapViewModel *vm() const { return m_vm; }
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    void setVm(DodorMapViewModel *vm);
    QSizeF viewport() const { return m_viewport; }
    void setViewport(QSizeF viewport);
    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool shows);
    bool showCompactInspector() const { return m_showCompactInspector; }
    void setShowCompactInspector(bool shows);
    const QString &inspectorHoveredNodeId() const { return m_inspectorHovered; }
    void setInspectorHoveredNodeId(const QString &id);
    const QString &canvasHoveredNodeId() const { return m_canvasHovered; }
    void setCanvasHoveredNodeId(const QString &id);
    QString highlightedNodeId() const { return m_inspectorHovered.isEmpty() ? m_canvasHovered : m_inspectorHovered; }

    bool hasExploration() const;
    // At least 980 wide, wanted, and centred.
    bool isDocked() const;
    // The viewport's height less 165, within 260...590.
    qreal panelHeight() const;
    // The viewport's height less 40, at most 620.
    qreal popoverHeight() const;

    // Narrow: opens or closes the popover. Wide (shown only after "Hide details"): docks the panel again.
    Q_INVOKABLE void pressDetailsButton();
    // The docked panel's close control.
    Q_INVOKABLE void hideDetails();
    // The popover inspector leaves before it opens a record or project.
    Q_INVOKABLE void leave();
    // The inspector probe's request: only under its switch and in a narrow window.
    void openCompactFromProbe();

Q_SIGNALS:
    void vmChanged();
    void changed();
    void hoverChanged();

private:
    void modelCentreMoved();

    QPointer<DodorMapViewModel> m_vm;
    QSizeF m_viewport;
    bool m_showsInspector = true;
    bool m_showCompactInspector = false;
    QString m_inspectorHovered;
    QString m_canvasHovered;
    QString m_centerId;
};

} // namespace quorvel
