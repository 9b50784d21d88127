#pragma once

#include "editing/EntryConversationService.h"
#include "notes/JournalTask.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class EntryDataStore;

// Adding to an existing note, watched from outside: a scratch note with a known summary and one task gets three
// typed follow-ups; the report says what each one changed, what the note holds afterwards and which tasks the
// task store lists, and the scratch note is deleted again on every path once it exists. It judges nothing.
// The launched probe runs over a note store and a server continuation of its own: nothing reaches the
// signed-in account or the backend.
class EntryAddProbe
{
public:
    struct FollowUp
    {
        QString label;
        QString text;
    };

    struct Services
    {
        std::function<std::optional<QUuid>()> currentUserId;
        EntryDataStore *notes = nullptr;
        std::function<QCoro::Task<EntryConversationService::AddResult>(QUuid entryId, QString text)> addText;
        // The shared task store's list after a forced load.
        std::function<QCoro::Task<QList<JournalTask>>()> loadTasks;
        Clock *clock = nullptr;

        // Over a note store of the probe's own, under a made-up account, with a continuation service over it
        // whose server function is answered in memory; made once and kept for the process.
        static Services own();
    };

    static const QList<FollowUp> &followUps();
    static const QString &tag();

    // The report's lines; never throws.
    static QCoro::Task<QStringList> run(Services services);
};

// Runs the probe once when the launch has "--probe-entry-add", then writes "entry-add.txt" and quits.
void runEntryAddProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
