#pragma once

#include "notes/AIMemoryContext.h"
#include "notes/JournalEntry.h"
#include "planning/Project.h"
#include "semantic/EmbeddingRecords.h"
#include "support/Logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class EmbeddingService;
class SupabaseService;
class UuidSource;

// What a prompt should know about one user.
struct AIContext
{
    QList<JournalEntry> recentEntries;
    QList<SimilarEntry> similarEntries;
    QList<SimilarDocumentChunk> relevantDocuments;
    std::optional<AIMemoryContext> memoryCache;
    TaskCompletionStats currentStats;
    QList<Project> projects;
};

// Gathers a user's recent notes, similar notes and passages, AI memory, task statistics and projects,
// and writes them as the "=== USER CONTEXT ===" block of AI prompts. No screen calls it yet.
class AIContextBuilder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)

public:
    // Whose calendar the day labels and weekdays follow: an ICU locale id and an IANA zone id (empty:
    // the application's locale and the device's zone).
    struct Calendar
    {
        QString localeId;
        QString zoneId;
    };

    AIContextBuilder(SupabaseService &supabase, EmbeddingService &embeddings, Clock &clock, Calendar calendar = {},
                     UuidSource *uuids = nullptr, QObject *parent = nullptr);
    ~AIContextBuilder() override;

    static AIContextBuilder &shared();

    bool isBuilding() const { return m_isBuilding; }

    // Fails when the recent notes or the task statistics cannot be read.
    QCoro::Task<AIContext> buildContext(QString userId, QString query, int recentDays, int matchLimit,
                                        bool skipSemanticSearch);
    QCoro::Task<QString> buildContextText(QString userId, QString query, int recentDays, int matchLimit,
                                          bool skipSemanticSearch);
    QCoro::Task<QList<JournalEntry>> fetchRecentEntries(QString userId, int recentDays);
    // Never fails: problems give no projects.
    QCoro::Task<QList<Project>> fetchProjects(QString userId);

    // Never fails: a missing or unreadable row gives the default memory.
    QCoro::Task<AIMemoryContext> loadMemoryCache(QString userId);
    QCoro::Task<TaskCompletionStats> calculateCurrentStats(QString userId);
    QCoro::Task<> updateRecurringThemes(QString userId, QStringList themes);
    QCoro::Task<> updateWorkingStyle(QString userId, QString style);
    QCoro::Task<> updateTaskStats();

    QString formatContext(const AIContext &context) const;
    // "Today", "Yesterday", the weekday within this week, else "MMM d".
    QString relativeDayLabel(const QDateTime &date) const;

Q_SIGNALS:
    void isBuildingChanged();

private:
    void setBuilding(bool value);
    QCoro::Task<AIContext> assemble(QString userId, QString query, int recentDays, int matchLimit,
                                    bool skipSemanticSearch);
    QCoro::Task<> updateMemoryRow(QString userId, Json columns, QString doneLine);
    QString localeId() const;

    SupabaseService &m_supabase;
    EmbeddingService &m_embeddings;
    Clock &m_clock;
    Calendar m_calendar;
    UuidSource &m_uuids;
    bool m_isBuilding = false;
    Logger m_log{QString()};
};

} // namespace quorvel
