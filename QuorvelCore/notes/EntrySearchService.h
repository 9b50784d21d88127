#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class NoteRowGateway;
class SupabaseService;
class UuidSource;

// Free-text search over the signed-in user's own notes, best match first. Never throws: a failed pass
// is logged and skipped, so the worst outcome is an empty list. UI thread.
class EntrySearchService
{
public:
    explicit EntrySearchService(SupabaseService &supabase, UuidSource *uuids = nullptr);
    ~EntrySearchService();

    static EntrySearchService &shared();

    QCoro::Task<QList<JournalEntry>> search(QString query, int limit);

    // Lower-cased words of at least three characters, no stop words, each once, at most eight.
    static QStringList extractKeywords(const QString &trimmedQuery);
    // A note found twice ranks 0.1 above the better of its scores.
    static void mergeCandidate(QHash<QString, double> &candidates, const QString &id, double score);
    static void sortByScore(QList<JournalEntry> &notes, const QHash<QString, double> &candidates);

private:
    QCoro::Task<> keywordPass(QString userIdText, QStringList keywords, int limit,
                              QHash<QString, double> &candidates);

    SupabaseService &m_supabase;
    std::unique_ptr<NoteRowGateway> m_rows;
};

} // namespace quorvel
