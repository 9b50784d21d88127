/*
 * Lets a probe find live items by id through one process-wide table of weak pointers. An anchor
 * enters the table when its id changes or its window changes, provided it has both and the probe
 * switch is on. Lookups pass over anchors that have died.
 */
#include "ProbeAnchorView.h"
#include "ProbeFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

#include <algorithm>

namespace quorvel {

namespace {

std::optional<bool> &probeOverride()
{
    static std::optional<bool> value;
    return value;
}

QHash<QString, QPointer<QQuickItem>> &anchorTable()
{
    static QHash<QString, QPointer<QQuickItem>> table;
    return table;
}

} // namespace

bool dodorInspectorProbeSwitchIn(const QStringList &arguments)
{
    return hasLaunchSwitch(arguments, QString::fromUtf16(ProbeAnchorView::dodorInspectorSwitch));
}

bool dodorInspectorProbeEnabled()
{
    // The override is asked on each call and wins over the arguments, which are read only once it
    // is absent.
    if (probeOverride())
        return *probeOverride();
    static const bool fromArguments = dodorInspectorProbeSwitchIn(QCoreApplication::arguments());
    return fromArguments;
}

void overrideDodorInspectorProbe(std::optional<bool> enabled)
{
    // Anchors already shown are not revisited: they register at their next change of id or window.
    probeOverride() = enabled;
}

ProbeAnchorView::ProbeAnchorView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAcceptTouchEvents(false);
    setEnabled(false);
}

ProbeAnchorView::~ProbeAnchorView()
{
    auto &table = anchorTable();
    const auto found = table.constFind(m_anchorId);
    // With two anchors under one id the later holds the entry, so the earlier one's end must not
    // remove it.
    if (found != table.cend() && found->data() == this)
        table.remove(m_anchorId);
}

void ProbeAnchorView::setAnchorId(const QString &id)
{
    if (m_anchorId == id)
        return;
    m_anchorId = id;
    Q_EMIT anchorIdChanged();
    registerIfShown();
}

QQuickItem *ProbeAnchorView::find(const QString &id)
{
    return anchorTable().value(id).data();
}

QStringList ProbeAnchorView::registeredIds()
{
    QStringList ids;
    for (auto it = anchorTable().cbegin(); it != anchorTable().cend(); ++it) {
        // A destroyed anchor can leave a null entry, for instance under an id it had before.
        if (!it->isNull())
            ids.append(it.key());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ProbeAnchorView::clearTable()
{
    anchorTable().clear();
}

void ProbeAnchorView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Leaving a window arrives here too; the window is then null and the entry stays as it was.
    if (change == ItemSceneChange)
        registerIfShown();
}

void ProbeAnchorView::registerIfShown()
{
    if (m_anchorId.isEmpty() || !window() || !dodorInspectorProbeEnabled())
        return;
    // Replaces whichever anchor held the id before.
    anchorTable().insert(m_anchorId, this);
}

} // namespace quorvel
