#include "FailedNotesGallery.h"

#include "ChatPreviewRowState.h"
#include "EntryListRowState.h"

namespace quorvel {

namespace {

QCoro::Task<> nothingChanged()
{
    co_return;
}

} // namespace

FailedNotesGallery::FailedNotesGallery(const QList<JournalEntry> &notes, const Clock &clock, QObject *parent)
    : QObject(parent)
{
    for (const JournalEntry &note : notes) {
        auto *row = new EntryListRowState(this);
        row->setEntry(note);
        row->setShowsProjectChip(true);
        // The notes live in memory only: the rows' actions have no list to reload and nothing to delete.
        row->setOnChanged([] { return nothingChanged(); });
        row->setOnRequestDelete([](const JournalEntry &) {});
        m_listRows.append(row);
        m_recentRows.append(ChatPreviewRowState::forEntry(note, clock).toMap());
    }
}

} // namespace quorvel
