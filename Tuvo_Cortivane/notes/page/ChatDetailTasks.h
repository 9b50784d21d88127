#pragma once

#include "notes/JournalTask.h"
#include "tasks/FieldChange.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The to-dos of one typed note, as its page edits them: adding, editing, ticking and deleting, each
// shown on the page's note at once and written through the note's manual edits. Called by the page's
// to-do section and rows. Nothing is written without the right to edit the text; a failure puts back
// what was shown and leaves its sentence in the page's `manualEntryError`; a failed tick restores only
// a to-do that no later tick changed (it counts the changes of each to-do).
class ChatDetailTasks
{
public:
    explicit ChatDetailTasks(ChatDetailViewModel &page);

    QCoro::Task<bool> addTask(QString title, std::optional<QString> description);
    QCoro::Task<bool> saveTask(QUuid taskId, QString title, std::optional<QString> description);
    // Only the fields an editor changed; the others keep what the note holds when the write runs.
    QCoro::Task<bool> saveTaskFields(QUuid taskId, std::optional<QString> title, FieldChange<QString> description);
    // Shown at once; a failure puts back the done flag and time unless a later tick changed them.
    QCoro::Task<bool> setTaskCompleted(QUuid taskId, bool done);
    QCoro::Task<bool> deleteTask(QUuid taskId);
    void setGeneratedTasks(QList<JournalTask> tasks);
    void updateGeneratedTask(const QUuid &taskId, const std::function<void(JournalTask &)> &change);

private:
    ChatDetailViewModel &m_page;
    QHash<QUuid, int> m_taskRevisions;
};

} // namespace quorvel
