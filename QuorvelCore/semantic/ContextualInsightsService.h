#pragma once

#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "semantic/EmbeddingRecords.h"
#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
class EmbeddingService;
class SupabaseService;

enum class ContextualInsightsErrorKind { apiError, noResponse, invalidJSON, noApiKey };

class ContextualInsightsError : public KindedError<ContextualInsightsErrorKind>
{
public:
    explicit ContextualInsightsError(ContextualInsightsErrorKind kind);
};

struct ProjectMention
{
    QString name;
    qint64 mentions = 0;
    float confidence = 0;

    friend bool operator==(const ProjectMention &, const ProjectMention &) = default;
};

struct PersonMention
{
    QString name;
    QStringList contexts;
    qint64 mentions = 0;

    friend bool operator==(const PersonMention &, const PersonMention &) = default;
};

// Three short insights for a note that was just made, from its tasks, the projects and people it names
// and its similar past notes, written by a language model through the AI proxy. No screen calls it yet.
class ContextualInsightsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)

public:
    static constexpr std::chrono::seconds requestTimeout{60};

    // `localeId` and `zoneId` date the similar notes in the prompt (empty: the application's locale and
    // the device's zone).
    ContextualInsightsService(SupabaseService &supabase, EmbeddingService &embeddings, Clock &clock,
                              QString localeId = {}, QString zoneId = {}, QObject *parent = nullptr);
    ~ContextualInsightsService() override;

    static ContextualInsightsService &shared();

    bool isProcessing() const { return m_isProcessing; }

    // At most three insights; none, without a request, for a note without tasks.
    QCoro::Task<QStringList> generateInsights(JournalEntry entry, QList<JournalTask> tasks, QString context);

    static QList<ProjectMention> extractProjects(const QList<JournalTask> &tasks);
    static QList<PersonMention> extractPeople(const QString &rawContent);
    QString buildPrompt(const JournalEntry &entry, const QList<JournalTask> &tasks, const QString &context,
                        const QList<ProjectMention> &projects, const QList<PersonMention> &people,
                        const QList<SimilarEntry> &similar) const;
    // The model's text as a list: code fences dropped, the first three kept (a warning when fewer).
    static QStringList parseInsights(const QString &content);

Q_SIGNALS:
    void isProcessingChanged();

private:
    void setProcessing(bool value);
    QCoro::Task<QStringList> run(JournalEntry entry, QList<JournalTask> tasks, QString context);
    QCoro::Task<QStringList> requestInsights(QString prompt);

    SupabaseService &m_supabase;
    EmbeddingService &m_embeddings;
    Clock &m_clock;
    QString m_localeId;
    QString m_zoneId;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_isProcessing = false;
    Logger m_log{QString()};
};

} // namespace quorvel
