/*
 * Presents a strip model to QML as lists of plain maps, and turns the view's clicks back into
 * calls on that model. Rows are rebuilt on every read from the controller's state, its busy and
 * changed sets and the loaded actions, while contentChanged gathers the signals of the model and
 * its task store into one. Ids leave as text and come back through the same text, so the view
 * holds no typed ids. The model is held weakly, and without one the lists are empty and the row
 * commands do nothing.
 */
#include "MacActionsPopoverState.h"

#include "MacEntryActionsModel.h"
#include "assistant/TuvoUndoChipLayout.h"
#include "support/UuidText.h"
#include "tasks/TaskStore.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quorvel {

namespace {

// The view gets the emphasis as a word; anything other than quiet or struck reads as "normal".
QString emphasisText(TuvoStripState::Row::Emphasis emphasis)
{
    switch (emphasis) {
    case TuvoStripState::Row::Emphasis::quiet: return QStringLiteral("quiet");
    case TuvoStripState::Row::Emphasis::struck: return QStringLiteral("struck");
    case TuvoStripState::Row::Emphasis::normal: break;
    }
    return QStringLiteral("normal");
}

} // namespace

MacActionsPopoverState::MacActionsPopoverState(QObject *parent)
    : QObject(parent)
{
}

MacEntryActionsModel *MacActionsPopoverState::model() const
{
    return m_model;
}

void MacActionsPopoverState::setModel(MacEntryActionsModel *model)
{
    if (m_model == model)
        return;
    // Two senders were connected, so both are let go. The store is reached through the old model,
    // which is why this comes before m_model is replaced.
    if (m_model) {
        m_model->disconnect(this);
        m_model->taskStore().disconnect(this);
    }
    m_model = model;
    if (model) {
        connect(model, &MacEntryActionsModel::stripChanged, this, &MacActionsPopoverState::contentChanged);
        connect(model, &MacEntryActionsModel::actionsChanged, this, &MacActionsPopoverState::contentChanged);
        connect(model, &MacEntryActionsModel::errorTextChanged, this, &MacActionsPopoverState::contentChanged);
        // The "Open" of a changed line follows the tasks.
        connect(&model->taskStore(), &TaskStore::tasksChanged, this, &MacActionsPopoverState::contentChanged);
    }
    Q_EMIT modelChanged();
    Q_EMIT contentChanged();
}

MacActionsStripContent MacActionsPopoverState::content() const
{
    if (!m_model)
        return {};
    return MacActionsStripContent::fromState(m_model->controller().state(), m_model->actions());
}

int MacActionsPopoverState::changedCount() const
{
    if (!m_model)
        return 0;
    // Counts the done lines whose id is in the changed set, not the set itself: with lines A and B
    // and changed ids B and C the result is 1.
    const QSet<QUuid> &changed = m_model->controller().changedSinceIds();
    const QList<MacActionsStripContent::Row> done = content().done;
    return int(std::count_if(done.begin(), done.end(), [&](const auto &row) { return changed.contains(row.id); }));
}

QVariantList MacActionsPopoverState::pendingRows() const
{
    QVariantList rows;
    if (!m_model)
        return rows;
    const QSet<QUuid> &busy = m_model->controller().busyIds();
    // The loop binds straight to a member of the temporary, which keeps the whole content alive
    // until the loop ends. Putting a call that returns a reference in between could end that
    // lifetime early.
    for (const MacActionsStripContent::Row &row : content().pending) {
        // The id goes back unchanged into approve or skip, where it is parsed again. A missing
        // quote is sent as an empty string, so the key is present in every row.
        rows.append(QVariantMap{{QStringLiteral("id"), upperText(row.id)},
                                {QStringLiteral("text"), row.text},
                                {QStringLiteral("symbol"), row.symbol},
                                {QStringLiteral("quote"), m_model->waitingQuote(row.id).value_or(QString())},
                                {QStringLiteral("busy"), busy.contains(row.id)}});
    }
    return rows;
}

QVariantList MacActionsPopoverState::doneRows() const
{
    QVariantList rows;
    if (!m_model)
        return rows;
    const TuvoStripController &controller = m_model->controller();
    for (const MacActionsStripContent::Row &row : content().done) {
        const bool changed = controller.changedSinceIds().contains(row.id);
        // The changed flag takes Undo away from the line, so the controls depend on both the row
        // and the controller's set.
        const MacActionsStripContent::Controls controls = MacActionsStripContent::controls(row, changed);
        // The task is looked up just for changed lines; for the others, or when no task is found,
        // taskId is empty. showsOpen is a separate matter and stands for the hand-off.
        const std::optional<JournalTask> task = changed ? m_model->actionTask(row.id) : std::nullopt;
        rows.append(QVariantMap{{QStringLiteral("id"), upperText(row.id)},
                                {QStringLiteral("text"), row.text},
                                {QStringLiteral("symbol"), row.symbol},
                                {QStringLiteral("emphasis"), emphasisText(row.emphasis)},
                                {QStringLiteral("busy"), controller.busyIds().contains(row.id)},
                                {QStringLiteral("changed"), changed},
                                {QStringLiteral("taskId"), task ? upperText(task->id) : QString()},
                                {QStringLiteral("showsOpen"), controls.open},
                                {QStringLiteral("showsSeparator"), controls.separator},
                                {QStringLiteral("showsUndo"), controls.undo},
                                {QStringLiteral("showsDismiss"), controls.dismiss}});
    }
    return rows;
}

bool MacActionsPopoverState::isApprovingAll() const
{
    return m_model && m_model->controller().isApprovingAll();
}

QString MacActionsPopoverState::errorText() const
{
    return m_model ? m_model->errorTextValue() : QString();
}

void MacActionsPopoverState::setFontScale(double scale)
{
    // Only the layout depends on the scale, so the rows are not announced as changed and need not
    // be rebuilt.
    if (m_fontScale == scale)
        return;
    m_fontScale = scale;
    Q_EMIT fontScaleChanged();
}

bool MacActionsPopoverState::largeTypeLayout() const
{
    return TuvoUndoChipLayout::usesLargeTypeLayout(m_fontScale);
}

void MacActionsPopoverState::approve(const QString &id)
{
    // Text that is no UUID parses to the null id rather than failing, and the model is called with
    // that.
    if (m_model)
        m_model->approve(QUuid::fromString(id));
}

void MacActionsPopoverState::skip(const QString &id)
{
    if (m_model)
        m_model->skip(QUuid::fromString(id));
}

void MacActionsPopoverState::undo(const QString &id)
{
    if (m_model)
        m_model->undo(QUuid::fromString(id));
}

void MacActionsPopoverState::dismiss(const QString &id)
{
    if (m_model)
        m_model->dismiss(QUuid::fromString(id));
}

void MacActionsPopoverState::approveAll()
{
    // The request form clears the old error and reports a failure through errorText; the model's
    // approveAll hands the outcome to its caller instead.
    if (m_model)
        m_model->requestApproveAll();
}

void MacActionsPopoverState::clearError()
{
    // No value, rather than an empty text, marks the absence of an error.
    if (m_model)
        m_model->setErrorText(std::nullopt);
}

void MacActionsPopoverState::openTask(const QString &taskId)
{
    // The request signal goes out even without a model, so the page can still navigate.
    // openHandoff and close work the same way.
    if (m_model)
        m_model->setIsPopoverOpen(false);
    Q_EMIT openTaskRequested(taskId);
}

void MacActionsPopoverState::openHandoff()
{
    if (m_model)
        m_model->setIsPopoverOpen(false);
    Q_EMIT openHandoffRequested();
}

void MacActionsPopoverState::close()
{
    if (m_model)
        m_model->setIsPopoverOpen(false);
    Q_EMIT closeRequested();
}

} // namespace quorvel
