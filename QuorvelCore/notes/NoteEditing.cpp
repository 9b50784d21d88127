/*
 * Applies single edits to a JournalEntry the caller owns, each ending in touch once the change is
 * made. The functions that take a task index check it with isTaskIndex and return before they
 * alter anything. Nothing is locked here, so callers that share an entry between threads must
 * guard it themselves.
 */
#include "notes/NoteEditing.h"

namespace quorvel {

namespace {

void touch(JournalEntry &entry, const Clock &clock)
{
    entry.updatedAt = clock.now();
}

bool isTaskIndex(const JournalEntry &entry, qsizetype index)
{
    return index >= 0 && index < entry.generatedTasks.size();
}

} // namespace

void toggleTask(JournalEntry &entry, qsizetype index, const Clock &clock)
{
    if (!isTaskIndex(entry, index))
        return;
    JournalTask &task = entry.generatedTasks[index];
    task.isCompleted = !task.isCompleted;
    if (task.isCompleted)
        task.completedAt = clock.now();
    else
        task.completedAt.reset();
    // The clock is read a second time here, so `updatedAt` can be slightly later than
    // `completedAt`.
    touch(entry, clock);
}

void addTask(JournalEntry &entry, const JournalTask &task, const Clock &clock)
{
    entry.generatedTasks.append(task);
    touch(entry, clock);
}

void removeTask(JournalEntry &entry, qsizetype index, const Clock &clock)
{
    if (!isTaskIndex(entry, index))
        return;
    // Tasks behind the removed one move down by one, so an index the caller still holds for them
    // is out of date.
    entry.generatedTasks.removeAt(index);
    touch(entry, clock);
}

void addChatMessage(JournalEntry &entry, const ChatMessage &message, const Clock &clock)
{
    entry.chatHistory.append(message);
    touch(entry, clock);
}

void addConversationMessage(JournalEntry &entry, const ConversationMessage &message, const Clock &clock)
{
    entry.conversationMessages.append(message);
    touch(entry, clock);
}

void applyAnalysis(JournalEntry &entry, std::optional<QString> summary, QStringList context, QStringList tags,
                   std::optional<Mood> mood, const Clock &clock)
{
    entry.aiSummary = std::move(summary);
    // The lists are replaced, not merged: an empty list wipes the old context or tags.
    entry.extractedContext = std::move(context);
    entry.tags = std::move(tags);
    entry.mood = mood;
    touch(entry, clock);
}

void setLiveSummary(JournalEntry &entry, std::optional<QString> text, const Clock &clock)
{
    entry.liveSummary = std::move(text);
    touch(entry, clock);
}

void appendRawContent(JournalEntry &entry, const QString &text, const Clock &clock)
{
    entry.allRawContent.append(text);
    touch(entry, clock);
}

void assignProject(JournalEntry &entry, const QUuid &projectId, const Clock &clock)
{
    entry.projectId = projectId;
    touch(entry, clock);
}

void clearProject(JournalEntry &entry, const Clock &clock)
{
    entry.projectId.reset();
    touch(entry, clock);
}

} // namespace quorvel
