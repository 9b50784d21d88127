#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class EmbeddingService;
class NoteRowGateway;
class SupabaseService;
class UuidSource;

// Free-text search over the signed-in user's own notes, best match first: a keyword pass (the notes holding
// every keyword, then those holding any) and a pass by meaning, merged. Never throws: a failed pass is logged and skipped, so the worst outcome is an empty
// list. UI thread.
class EntrySearchService
{
public:
    static constexpr float matchThreshold = 0.3f;

    EntrySearchService(SupabaseService &supabase, EmbeddingService &embeddings, UuidSource *uuids = nullptr);
    ~EntrySearchService();

    static EntrySearchService &shared();

    // The full note row without its embedding, as the resolve and the note-link picker select it.
    static const QString entryColumns;

    QCoro::Task<QList<JournalEntry>> search(QString query, int limit);

    // Lower-cased words of at least three characters, no stop words, each once, at most eight.
    static QStringList extractKeywords(const QString &trimmedQuery);
    // A note found twice ranks 0.1 above the better of its scores.
    static void mergeCandidate(QHash<QString, double> &candidates, const QString &id, double score);
    static void sortByScore(QList<JournalEntry> &notes, const QHash<QString, double> &candidates);

    // Note ids with their scores, in reply order.
    using ScoredIds = QList<QPair<QString, double>>;
    // The keyword rows' scores: 0.5 plus half the share of keywords found. Heavy: run it off the UI thread.
    static ScoredIds scoreKeywordRows(const QByteArray &body, const QStringList &keywords);
    // The match procedure's rows; a missing similarity is 0. Throws for a row without an id.
    static ScoredIds readVectorRows(const QByteArray &body);

private:
    // The notes that meet every one of the conditions (else any one), newest first, scored.
    QCoro::Task<ScoredIds> keywordRows(QString userIdText, QStringList keywords, bool everyCondition,
                                       QString conditions, int limit);
    // The notes holding every keyword first, then those holding any.
    QCoro::Task<> keywordPass(QString userIdText, QStringList keywords, int limit,
                              QHash<QString, double> &candidates);
    // Notes close in meaning, ranked by the backend over its stored vectors.
    QCoro::Task<> vectorPass(QString trimmedQuery, QUuid user, int limit, QHash<QString, double> &candidates);

    SupabaseService &m_supabase;
    EmbeddingService &m_embeddings;
    std::unique_ptr<NoteRowGateway> m_rows;
};

} // namespace quorvel
