#include "notes/InProgressRereads.h"

#include <algorithm>
#include <tuple>

namespace quorvel {

namespace {

// What processing moves while it runs and writes when it ends. Not the whole row: reading a row again gives its
// tasks and messages stored without an id a new one each time, so whole rows never read alike twice.
auto processingFace(const JournalEntry &note)
{
    return std::tie(note.updatedAt, note.processingStatus, note.processingStep, note.lastError, note.title,
                    note.aiSummary, note.liveSummary, note.rawContent, note.allRawContent);
}

} // namespace

bool takeRereadNotes(QList<JournalEntry> &listed, QList<JournalEntry> reread)
{
    bool changed = false;
    for (JournalEntry &note : reread) {
        const auto shown = std::find_if(listed.begin(), listed.end(),
                                        [&](const JournalEntry &entry) { return entry.id == note.id; });
        if (shown == listed.end())
            continue;
        if (processingFace(*shown) == processingFace(note) && shown->generatedTasks.size() == note.generatedTasks.size())
            continue;
        *shown = std::move(note);
        changed = true;
    }
    return changed;
}

} // namespace quorvel
