#pragma once

#include "notes/ChatMessage.h"
#include "notes/ConversationMessage.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "notes/ProcessingState.h"
#include "support/Clock.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

// In-memory edits of a note. Each records the change by setting `updatedAt` to the clock's time;
// persisting the note is the caller's business. An index outside the task list changes nothing,
// not even `updatedAt`.

namespace quorvel {

// Completes an open task (stamping `completedAt`) or reopens a completed one (clearing it).
void toggleTask(JournalEntry &entry, qsizetype index, const Clock &clock);
void addTask(JournalEntry &entry, const JournalTask &task, const Clock &clock);
void removeTask(JournalEntry &entry, qsizetype index, const Clock &clock);
void addChatMessage(JournalEntry &entry, const ChatMessage &message, const Clock &clock);
void addConversationMessage(JournalEntry &entry, const ConversationMessage &message,
                            const Clock &clock);
// Replaces all four results; an absent summary or mood clears the old one.
void applyAnalysis(JournalEntry &entry, std::optional<QString> summary, QStringList context, QStringList tags,
                   std::optional<Mood> mood, const Clock &clock);
void setLiveSummary(JournalEntry &entry, std::optional<QString> text, const Clock &clock);
// Adds a piece to `allRawContent`; `rawContent` keeps its text.
void appendRawContent(JournalEntry &entry, const QString &text, const Clock &clock);
void assignProject(JournalEntry &entry, const QUuid &projectId, const Clock &clock);
void clearProject(JournalEntry &entry, const Clock &clock);

} // namespace quorvel
