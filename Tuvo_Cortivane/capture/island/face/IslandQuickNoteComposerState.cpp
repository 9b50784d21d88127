/*
 * Carries a quick note from typing to storage and moves the island's key focus along with it.
 * open() asks for the keys; close(), cancel() and a successful save hand them back. save() checks
 * the text, raises the saving flag and starts saveRoad(), a coroutine that awaits the note service
 * and writes the outcome into the same fields the view reads. All of them are announced by the one
 * changed signal, so fields are set before it is emitted.
 */
#include "IslandQuickNoteComposerState.h"

#include "editing/EntryManualEditError.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace quorvel {

namespace {

// Named for this file: a unity batch may hold another file's log().
const Logger &composerLog()
{
    static const Logger logger(QStringLiteral("QuickActions"));
    return logger;
}

} // namespace

IslandQuickNoteComposerState::IslandQuickNoteComposerState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

IslandQuickNoteComposerState::~IslandQuickNoteComposerState() = default;

void IslandQuickNoteComposerState::setNoteText(const QString &text)
{
    // The property is writable from the view, so writing back the same text must not signal again.
    if (text == m_noteText)
        return;
    m_noteText = text;
    Q_EMIT changed();
}

void IslandQuickNoteComposerState::setFieldFocused(bool focused)
{
    if (focused == m_fieldFocused)
        return;
    m_fieldFocused = focused;
    Q_EMIT changed();
}

bool IslandQuickNoteComposerState::canSave() const
{
    // The same two tests as in save(), so a text of spaces and newlines only cannot be saved.
    return !m_isSaving && !trimmedWhitespaceAndNewlines(m_noteText).isEmpty();
}

void IslandQuickNoteComposerState::toggle()
{
    if (m_isOpen)
        close();
    else
        open();
}

void IslandQuickNoteComposerState::open()
{
    m_isOpen = true;
    // Only the old message goes; a text kept by close() is there again on reopening.
    m_saveError.reset();
    Q_EMIT changed();
    if (m_setup.setIslandKeyFocus)
        m_setup.setIslandKeyFocus(true);
    // The field exists only once the composer is on screen.
    QTimer::singleShot(0, this, [this] {
        // The composer may have been closed within that turn. With this as the timer's context,
        // the call is dropped if the state is destroyed first.
        if (m_isOpen)
            setFieldFocused(true);
    });
}

void IslandQuickNoteComposerState::close()
{
    if (!m_isOpen)
        return;
    m_isOpen = false;
    m_fieldFocused = false;
    Q_EMIT changed();
    giveKeysBack();
}

// Unlike close(), this has no check for being open, so it clears the text in either case. A
// running save is not stopped: its coroutine holds its own copies.
void IslandQuickNoteComposerState::cancel()
{
    m_isOpen = false;
    m_noteText.clear();
    m_saveError.reset();
    m_fieldFocused = false;
    Q_EMIT changed();
    giveKeysBack();
}

void IslandQuickNoteComposerState::giveKeysBack()
{
    if (m_setup.setIslandKeyFocus)
        m_setup.setIslandKeyFocus(false);
}

QString IslandQuickNoteComposerState::titleFor(const QString &trimmedText)
{
    const qsizetype newline = trimmedText.indexOf(u'\n');
    // Split once at the first newline, empty pieces dropped: the first piece that is not empty.
    QString first = newline < 0 ? trimmedText : trimmedText.left(newline);
    // Text trimmed by save() cannot start with a newline; this serves other callers. "\nEggs" has
    // its newline at 0, so the left piece is empty and "Eggs" is taken.
    if (first.isEmpty() && newline >= 0)
        first = trimmedText.mid(newline + 1);
    if (first.isEmpty())
        first = trimmedText;
    return graphemePrefix(first, titleLength);
}

QString IslandQuickNoteComposerState::messageFor(std::exception_ptr error)
{
    // Rethrowing is how the stored exception gets its type back. The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const EntryManualEditError &failure) {
        return failure.sentence();
    } catch (...) {
        return genericFailure;
    }
}

void IslandQuickNoteComposerState::save()
{
    const QString trimmed = trimmedWhitespaceAndNewlines(m_noteText);
    if (trimmed.isEmpty() || m_isSaving)
        return;
    // Raised before the coroutine starts, so a second Ctrl+Return returns at the check above.
    m_isSaving = true;
    m_saveError.reset();
    Q_EMIT changed();
    composerLog().info(u"📝", QStringLiteral("quick note saving, %1 characters").arg(trimmed.size()));
    fireAndForget(saveRoad(titleFor(trimmed), trimmed), QStringLiteral("island quick note"));
}

// Parameters by value: the road outlives the call that started it.
QCoro::Task<> IslandQuickNoteComposerState::saveRoad(QString title, QString text)
{
    // Turns null when the object is destroyed during an await; members may be touched after one
    // only once this has been checked.
    QPointer<IslandQuickNoteComposerState> self(this);
    std::exception_ptr failure;
    try {
        // Ends in the catch below like any other failure, so the user sees the generic message.
        if (!m_setup.createNote)
            throw std::runtime_error("no note service");
        co_await m_setup.createNote(std::move(title), std::move(text));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The text and the open composer are left alone, so the user can try again.
        m_saveError = messageFor(failure);
        m_isSaving = false;
        composerLog().info(u"📝", QStringLiteral("quick note not saved"));
        Q_EMIT changed();
        co_return;
    }
    m_noteText.clear();
    m_justSaved = true;
    m_isOpen = false;
    m_fieldFocused = false;
    Q_EMIT changed();
    giveKeysBack();
    // Without a clock there is no pause, and the "just saved" state ends at once.
    if (Clock *clock = m_setup.clock)
        co_await clock->sleep(justSavedPeriod);
    if (!self)
        co_return;
    // The saving flag is held until here too, so no new save can start during the "just saved"
    // period.
    m_justSaved = false;
    m_isSaving = false;
    Q_EMIT changed();
}

} // namespace quorvel
