#pragma once

#include "DodorMapInspectorContent.h"
#include "InspectorHover.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace quorvel {

class DodorMapViewModel;

// The map inspector's state: describes the exploration the host hands in, forwards every tap to the map's
// model, keeps the two disclosure flags and tracks which row's node lies under the pointer. The host
// either docks it with a close control (`closable`) or shows it in a popover it closes before any open
// (`leavesFirst`).
class DodorMapInspectorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A DodorMapViewModel.
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY vmChanged)
    // A DodorMapExploration, or nothing.
    Q_PROPERTY(QVariant exploration READ explorationValue WRITE setExplorationValue NOTIFY contentChanged)
    Q_PROPERTY(QString highlightedNodeId READ highlightedNodeId WRITE setHighlightedNodeId NOTIFY highlightedNodeIdChanged)
    // The host's value of the hovered node; the inspector writes it only when the node under the pointer changes.
    Q_PROPERTY(QString hoveredNodeId READ hoveredNodeId WRITE setHoveredNodeId NOTIFY hoveredNodeIdChanged)
    Q_PROPERTY(bool closable READ closable WRITE setClosable NOTIFY flagsChanged)
    Q_PROPERTY(bool leavesFirst READ leavesFirst WRITE setLeavesFirst NOTIFY flagsChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance WRITE setDarkAppearance NOTIFY flagsChanged)
    Q_PROPERTY(bool showOtherProjects READ showOtherProjects WRITE setShowOtherProjects NOTIFY flagsChanged)
    Q_PROPERTY(bool showTasks READ showTasks WRITE setShowTasks NOTIFY flagsChanged)
    Q_PROPERTY(bool includeOtherProjects READ includeOtherProjects WRITE setIncludeOtherProjects NOTIFY contentChanged)
    // The scroll area's identity: changes only with the centre.
    Q_PROPERTY(QString centerKey READ centerKey NOTIFY centerKeyChanged)
    // Texts, flags and the rows (itemRows, pairRows, taskRows, otherRows) of the content.
    Q_PROPERTY(QVariantMap content READ contentValue NOTIFY contentChanged)

public:
    static inline const QString coordinateSpace = QStringLiteral("dodorMapInspector");
    static constexpr qreal width = 292;

    explicit DodorMapInspectorState(QObject *parent = nullptr);
    ~DodorMapInspectorState() override;

    DodorMapViewModel *vm() const;
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    void setVm(DodorMapViewModel *vm);
    const std::optional<DodorMapExploration> &exploration() const { return m_exploration; }
    QVariant explorationValue() const;
    void setExplorationValue(const QVariant &exploration);
    void setExploration(std::optional<DodorMapExploration> exploration);
    const QString &highlightedNodeId() const { return m_highlightedNodeId; }
    void setHighlightedNodeId(const QString &id);
    const QString &hoveredNodeId() const { return m_hoveredNodeId; }
    void setHoveredNodeId(const QString &id);
    bool closable() const { return m_closable; }
    void setClosable(bool closable);
    bool leavesFirst() const { return m_leavesFirst; }
    void setLeavesFirst(bool leaves);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);
    bool showOtherProjects() const { return m_showOtherProjects; }
    void setShowOtherProjects(bool show);
    bool showTasks() const { return m_showTasks; }
    void setShowTasks(bool show);
    bool includeOtherProjects() const;
    void setIncludeOtherProjects(bool include);
    const QString &centerKey() const { return m_centerKey; }

    const DodorMapInspectorContent &content() const;
    QVariantMap contentValue() const;

    // ---- taps, each forwarded to the model ----
    // A row's explore button: clears the selection, then centres on the node as a user step.
    Q_INVOKABLE void explore(const QString &nodeId);
    // A name in a category pair row: centres on it, keeping the selection.
    Q_INVOKABLE void centerOnPairNode(const QString &nodeId);
    Q_INVOKABLE void openRecord();
    Q_INVOKABLE void openProject();
    // A row's open button: a project opens its page, anything else opens as a record.
    Q_INVOKABLE void openNode(const QString &nodeId);
    Q_INVOKABLE void openTask(const QString &entryId);
    // Selects just the centre and copies it; the copy runs on without being waited for.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void close();
    // With `leavesFirst`: asks the host to leave, then opens on the next turn of the event loop, so a
    // popover is gone before the navigation. Otherwise opens at once.
    void leaveThen(const QString &id, std::function<void(DodorMapViewModel &, const QString &)> open);

    // ---- hover tracking (coordinates of the inspector) ----
    Q_INVOKABLE void applyPointer(const QPointF &point);
    Q_INVOKABLE void endPointer();
    void applyFrames(InspectorHoverFrames::Value frames);
    // The reporters under `space`, in item order, reduced into one value.
    static InspectorHoverFrames::Value collectFrames(QQuickItem *space);
    // Collects the frames under `space` on the next turn (several requests make one collection).
    Q_INVOKABLE void scheduleFrameCollection(QQuickItem *space);
    Q_INVOKABLE void clearHover();
    const InspectorHover &hover() const { return m_hover; }

Q_SIGNALS:
    void vmChanged();
    void contentChanged();
    void highlightedNodeIdChanged();
    void hoveredNodeIdChanged();
    void flagsChanged();
    void centerKeyChanged();
    // The host's close action.
    void closeRequested();
    // The host's leave action.
    void leaveRequested();

private:
    void syncHoveredNode();
    void invalidate();
    DodorMapInspectorContent::Lookup lookup() const;

    QPointer<DodorMapViewModel> m_vm;
    std::optional<DodorMapExploration> m_exploration;
    QString m_highlightedNodeId;
    QString m_hoveredNodeId;
    bool m_closable = false;
    bool m_leavesFirst = false;
    bool m_dark = false;
    bool m_showOtherProjects = false;
    bool m_showTasks = false;
    QString m_centerKey;
    mutable std::optional<DodorMapInspectorContent> m_content;
    InspectorHover m_hover;
    QPointer<QQuickItem> m_collectSpace;
    bool m_collectScheduled = false;
};

} // namespace quorvel
