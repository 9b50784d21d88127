/*
 * Holds the note awaiting a yes or no and runs its deletion as a coroutine once confirmed. The
 * pending note is the whole open state: askToDelete sets it, setOpen(false) clears it, and the
 * outcome is sent out as a signal.
 */
#include "EntryDeleteConfirmation.h"

#include "gateway/LoadFailure.h"

#include "editing/EntryEditService.h"
#include "notes/NoteDisplay.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

// The default deleter looks up the shared service when it is called, not when this object is
// built.
EntryDeleteConfirmation::EntryDeleteConfirmation(DeleteEntry deleteEntry, QObject *parent)
    : QObject(parent)
    , m_deleteEntry(deleteEntry ? std::move(deleteEntry)
                                : [](QUuid entryId) { return EntryEditService::shared().deleteEntry(entryId); })
{
}

void EntryDeleteConfirmation::askToDelete(const JournalEntry &entry)
{
    m_pendingEntry = entry;
    Q_EMIT pendingEntryChanged();
}

void EntryDeleteConfirmation::setOpen(bool open)
{
    if (open || !m_pendingEntry)
        return;
    m_pendingEntry.reset();
    Q_EMIT pendingEntryChanged();
}

QString EntryDeleteConfirmation::title() const
{
    return u"Delete this entry?"_s;
}

QString EntryDeleteConfirmation::message() const
{
    if (!m_pendingEntry)
        return QString();
    return u"\u201C"_s + displayTitle(*m_pendingEntry) + u"\u201D can't be recovered."_s;
}

void EntryDeleteConfirmation::cancel()
{
    setOpen(false);
}

void EntryDeleteConfirmation::confirm()
{
    if (!m_pendingEntry)
        return;
    // Copied first, because closing the question resets the pending note.
    const QUuid entryId = m_pendingEntry->id;
    setOpen(false);
    fireAndForget(deleteTask(entryId), u"EntryListRow"_s);
}

QCoro::Task<> EntryDeleteConfirmation::deleteTask(QUuid entryId)
{
    QPointer<EntryDeleteConfirmation> self(this);
    // Kept beyond the catch block because the log line and the sentence for the list are both made
    // from it.
    std::exception_ptr failure;
    try {
        co_await m_deleteEntry(entryId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger(u"EntryListRow"_s).warning(u"⚠️", u"delete failed: "_s + describeError(failure));
        // The note stays; the list says why instead of staying silent.
        if (self)
            Q_EMIT self->deleteFailed(loadFailureReason(failure));
        co_return;
    }
    // The backend delete is already done here; if this object is gone, there is just no one left
    // to tell.
    if (self)
        Q_EMIT self->deleted(entryId);
}

} // namespace quorvel
