/*
 * Keeps a text field's draft apart from its stored value and saves the draft once typing pauses. A
 * change to the draft raises the generation and restarts the delay; when it runs out, `startSave`
 * launches `runSave` with the text and generation captured at that change. Because `runSave` is a
 * member coroutine that can outlive the row, it checks a shared alive flag before touching members
 * after the wait.
 */
#include "EditableProfileFieldRowState.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

EditableProfileFieldRowState::EditableProfileFieldRowState(QString committed, SaveAction save, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_committed(std::move(committed))
    , m_draft(m_committed)
    , m_save(std::move(save))
    , m_clock(clock)
{
}

EditableProfileFieldRowState::~EditableProfileFieldRowState()
{
    *m_alive = false;
}

void EditableProfileFieldRowState::appear()
{
    if (m_draft == m_committed)
        return;
    // Assigned directly, because `setDraft` would go on to `draftDidChange` and its save logic.
    m_draft = m_committed;
    Q_EMIT draftChanged();
}

void EditableProfileFieldRowState::setDraft(const QString &draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
    draftDidChange();
}

void EditableProfileFieldRowState::setCommitted(const QString &committed)
{
    if (committed == m_committed)
        return;
    m_committed = committed;
    Q_EMIT committedChanged();
    // A save in flight wrote what the user typed; its reloaded (normalised) value must not replace the draft,
    // nor may a read that arrives while the typing waits for its save.
    if (m_saveState.kind == SaveState::Kind::saving || (m_pending && m_pending->isActive()))
        return;
    // The draft now equals the stored value, so `draftDidChange` schedules no save and returns the
    // indicator to idle, which also clears an earlier error.
    if (m_draft != m_committed)
        setDraft(m_committed);
}

void EditableProfileFieldRowState::draftDidChange()
{
    ++m_generation;
    m_pending.reset();
    if (m_draft == m_committed) {
        setSaveState(SaveState::idle());
        return;
    }
    const quint64 generation = m_generation;
    m_pending = m_clock.singleShot(debounce, [this, text = m_draft, generation] { startSave(text, generation); });
}

void EditableProfileFieldRowState::startSave(QString text, quint64 generation)
{
    fireAndForget(runSave(std::move(text), generation), u"EditableProfileFieldRow.save"_s);
}

QCoro::Task<> EditableProfileFieldRowState::runSave(QString text, quint64 generation)
{
    // This copy lives in the coroutine's frame, so the flag can still be read after the row is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    m_savedTimer.reset();
    setSaveState(SaveState::saving());
    std::exception_ptr failure;
    try {
        co_await m_save(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (failure) {
        setSaveState(SaveState::error(describeError(failure)));
        co_return;
    }
    setSaveState(SaveState::saved());
    // A save that a newer change superseded ends its "saved" at once.
    if (generation != m_generation) {
        setSaveState(SaveState::idle());
        co_return;
    }
    m_savedTimer = m_clock.singleShot(savedShownFor, [this] {
        if (m_saveState.kind == SaveState::Kind::saved)
            setSaveState(SaveState::idle());
    });
}

void EditableProfileFieldRowState::setSaveState(SaveState state)
{
    if (state == m_saveState)
        return;
    m_saveState = std::move(state);
    Q_EMIT saveStateChanged();
}

} // namespace quorvel
