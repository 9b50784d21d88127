#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQuick/QQuickItem>

#include <optional>

namespace quorvel {

// Whether the process was started with "--probe-dodor-inspector"; read from the arguments once.
bool dodorInspectorProbeEnabled();
bool dodorInspectorProbeSwitchIn(const QStringList &arguments);
// Tests turn the switch on or off for the rest of the process (none: back to the arguments).
void overrideDodorInspectorProbe(std::optional<bool> enabled);

// An invisible item behind a control that the dodor inspector probe finds by its id. While the probe
// switch is on it registers itself, once it is in a window, in a process-wide table that holds it weakly;
// with the switch off it registers nothing. It never takes input, so clicks reach the control (registered
// for the views as ProbeAnchorView).
class ProbeAnchorView : public QQuickItem
{
    Q_OBJECT
    // "id" is taken in QML.
    Q_PROPERTY(QString anchorId READ anchorId WRITE setAnchorId NOTIFY anchorIdChanged)

public:
    static constexpr auto dodorInspectorSwitch = u"--probe-dodor-inspector";

    explicit ProbeAnchorView(QQuickItem *parent = nullptr);
    ~ProbeAnchorView() override;

    const QString &anchorId() const { return m_anchorId; }
    void setAnchorId(const QString &id);

    // The live anchor registered last under the id, or none.
    static QQuickItem *find(const QString &id);
    // The ids of live anchors, sorted.
    static QStringList registeredIds();
    static void clearTable();

Q_SIGNALS:
    void anchorIdChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void registerIfShown();

    QString m_anchorId;
};

} // namespace quorvel
