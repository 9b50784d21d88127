/*
 * Turns a typed query into a ranked list of the signed-in user's notes. search is the way in: it
 * cuts the query into keywords, lets a text-filter pass and an embedding pass add scored ids to
 * one hash, loads the notes for those ids, hides some by tag, then sorts and cuts to the limit.
 * The passes run one after the other and share only that hash, where an id reported by both gains
 * a bonus. Errors travel as exceptions up to search, which catches them per pass, so one can fail
 * and the other still answer.
 */
#include "semantic/EntrySearchService.h"

#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "semantic/EmbeddingService.h"
#include "support/ErrorDescription.h"
#include "support/Json.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/UuidText.h"

#include "backend/PostgrestQuery.h"

#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString entrySearchTag = u"search"_s;

bool isEntrySearchStopWord(const QString &word)
{
    static const QSet<QString> words{u"the"_s,      u"and"_s,      u"for"_s,     u"with"_s,    u"this"_s,
                                     u"that"_s,     u"what"_s,     u"when"_s,    u"where"_s,   u"about"_s,
                                     u"from"_s,     u"into"_s,     u"your"_s,    u"you"_s,     u"have"_s,
                                     u"has"_s,      u"note"_s,     u"notes"_s,   u"meeting"_s, u"meetings"_s,
                                     u"entry"_s,    u"entries"_s,  u"find"_s,    u"show"_s,    u"tell"_s};
    return words.contains(word);
}

// A column that is absent, null or not a string reads as empty text, so a note without a summary
// is still scored on its other fields.
QString entrySearchOptionalText(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

const QString EntrySearchService::entryColumns = QString::fromUtf16(NoteRowGateway::noteColumns);

EntrySearchService::EntrySearchService(SupabaseService &supabase, EmbeddingService &embeddings, UuidSource *uuids)
    : m_supabase(supabase)
    , m_embeddings(embeddings)
    , m_rows(std::make_unique<NoteRowGateway>(supabase, uuids))
{
}

// Defined here because the header only forward-declares NoteRowGateway, and the unique_ptr needs
// the complete type to delete it.
EntrySearchService::~EntrySearchService() = default;

EntrySearchService &EntrySearchService::shared()
{
    static EntrySearchService *const instance = new EntrySearchService(SupabaseService::shared(), EmbeddingService::shared());
    return *instance;
}

// "What did the supplier say about the Q3 budget?" gives did, supplier, say, budget: what, the and
// about are stop words, and q3 has only two characters. A query made only of such words gives an
// empty list, and search then skips the keyword pass.
QStringList EntrySearchService::extractKeywords(const QString &trimmedQuery)
{
    // Words are runs of user-perceived characters whose first code point is a letter or number, so a
    // decomposed accent stays inside its word and counts as part of one character.
    const QString lowered = trimmedQuery.toLower();
    QList<QPair<QString, int>> words; // word, characters
    QString current;
    int characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lowered);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QString grapheme = lowered.mid(start, end - start);
        start = end;
        const QList<uint> codes = grapheme.toUcs4();
        if (!codes.isEmpty() && QChar::isLetterOrNumber(char32_t(codes.first()))) {
            current += grapheme;
            ++characters;
        } else if (!current.isEmpty()) {
            words.append({current, characters});
            current.clear();
            characters = 0;
        }
    }
    // A word that runs to the end of the query has no separator after it to close it.
    if (!current.isEmpty())
        words.append({current, characters});

    QStringList keywords;
    for (const auto &[word, length] : std::as_const(words)) {
        if (keywords.size() == 8)
            break;
        if (length < 3 || isEntrySearchStopWord(word) || keywords.contains(word))
            continue;
        keywords.append(word);
    }
    return keywords;
}

// Each further call for the same id adds another 0.1 to the higher score, so a pass should hand in
// an id once at most. A keyword score of 0.75 followed by a similarity of 0.62 gives 0.85, and so
// does the reverse order.
void EntrySearchService::mergeCandidate(QHash<QString, double> &candidates, const QString &id, double score)
{
    const auto found = candidates.find(id);
    if (found == candidates.end())
        candidates.insert(id, score);
    else
        *found = std::max(*found, score) + 0.1;
}

// Ids are looked up in lower case, so the hash keys have to be lower-case text; an id that isn't
// found counts as 0 and sinks to the end. Between equal scores, such as two notes that matched the
// same number of keywords, the newer one comes first.
void EntrySearchService::sortByScore(QList<JournalEntry> &notes, const QHash<QString, double> &candidates)
{
    std::stable_sort(notes.begin(), notes.end(), [&](const JournalEntry &a, const JournalEntry &b) {
        const double scoreA = candidates.value(lowerText(a.id), 0.0);
        const double scoreB = candidates.value(lowerText(b.id), 0.0);
        if (scoreA != scoreB)
            return scoreA > scoreB;
        return a.timestamp > b.timestamp;
    });
}

// The divisor is the number of keywords, so the list must not be empty; search sees to that by
// skipping the pass. With two of three keywords found the score is 0.5 + 0.5 * 2/3, about 0.83,
// and a row where none is found here still gets 0.5.
EntrySearchService::ScoredIds EntrySearchService::scoreKeywordRows(const QByteArray &body, const QStringList &keywords)
{
    const Json rows = parseJson(body);
    if (!rows.is_array())
        throw std::runtime_error("The keyword rows are not a list.");
    ScoredIds scored;
    scored.reserve(qsizetype(rows.size()));
    for (const Json &row : rows) {
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string())
            throw std::runtime_error("A keyword row has no id.");
        // The line breaks keep a keyword from matching across the end of one field and the start
        // of the next, since keywords hold no line break.
        const QString text = (entrySearchOptionalText(row, "title") + u'\n' + entrySearchOptionalText(row, "ai_summary")
                              + u'\n' + entrySearchOptionalText(row, "raw_content"))
                                 .toLower();
        const auto matched = std::count_if(keywords.cbegin(), keywords.cend(),
                                           [&](const QString &word) { return text.contains(word); });
        scored.append({QString::fromStdString(id->get<std::string>()),
                       0.5 + 0.5 * (double(matched) / double(keywords.size()))});
    }
    return scored;
}

EntrySearchService::ScoredIds EntrySearchService::readVectorRows(const QByteArray &body)
{
    const Json rows = parseJson(body);
    if (!rows.is_array())
        throw std::runtime_error("The match rows are not a list.");
    ScoredIds matches;
    matches.reserve(qsizetype(rows.size()));
    for (const Json &row : rows) {
        const JsonReader reader(row);
        matches.append({reader.required<QString>("entry_id"), reader.optional<double>("similarity").value_or(0.0)});
    }
    return matches;
}

QCoro::Task<EntrySearchService::ScoredIds> EntrySearchService::keywordRows(QString userIdText, QStringList keywords,
                                                                          bool everyCondition, QString conditions,
                                                                          int limit)
{
    PostgrestQuery query = m_supabase.client().from(u"journal_entries"_s);
    query.select(u"id, title, raw_content, ai_summary"_s).eq(u"user_id"_s, userIdText);
    if (everyCondition)
        query.andFilter(conditions);
    else
        query.orFilter(conditions);
    query.order(u"timestamp"_s, OrderOptions{.ascending = false});
    // The bound is wider than the limit because rows are picked by date here and ranked later:
    // limit 10 gives 40, and from 25 on it stays at 100.
    const PostgrestQuery::RowRange range = co_await query.executeRange(0, std::min(4 * limit, 100));
    const BackendResponse &response = range.rows;
    // Rows can carry long transcripts: read and scored on a worker, merged by the caller.
    QCoro::Task<ScoredIds> scoring =
        runOffThread([body = response.body, keywords] { return scoreKeywordRows(body, keywords); });
    co_return co_await std::move(scoring);
}

// candidates is a reference held across suspensions, so the caller has to keep the hash alive
// until the task ends; search does so by awaiting it. Nothing is merged before the requests have
// been answered and scored.
QCoro::Task<> EntrySearchService::keywordPass(QString userIdText, QStringList keywords, int limit,
                                              QHash<QString, double> &candidates)
{
    QStringList anyWord;
    QStringList everyWord;
    for (QString word : std::as_const(keywords)) {
        // The split leaves none of these, but they would change the filter's meaning.
        word.remove(QRegularExpression(u"[%,()*]"_s));
        // The asterisk is PostgREST's wildcard in ilike. For budget each column gets a term such
        // as title.ilike.*budget*. The any-filter lists these terms flat, while the every-filter
        // wraps the three of each word in or(...), so that different words may sit in different
        // columns.
        const QStringList holding{u"title.ilike.*"_s + word + u'*', u"raw_content.ilike.*"_s + word + u'*',
                                  u"ai_summary.ilike.*"_s + word + u'*'};
        anyWord += holding;
        everyWord.append(u"or("_s + holding.join(u',') + u')');
    }
    // The newest notes holding any word can all be newer than a note holding every word: those are asked
    // for first, the rest fill in.
    ScoredIds scored;
    // With one keyword both filters would select the same notes, so one request is enough.
    if (keywords.size() > 1)
        scored = co_await keywordRows(userIdText, keywords, true, everyWord.join(u','), limit);
    const ScoredIds any = co_await keywordRows(userIdText, keywords, false, anyWord.join(u','), limit);
    QSet<QString> seen;
    for (const auto &[id, score] : scored)
        seen.insert(id);
    // A note in both replies is taken once; merged twice, it would get the 0.1 bonus without the
    // vector pass having found it.
    for (const auto &row : any) {
        if (!seen.contains(row.first))
            scored.append(row);
    }
    for (const auto &[id, score] : scored)
        mergeCandidate(candidates, id, score);
    // Counts only: the words are the user's.
    Logger(entrySearchTag).info(u"🔍"_s, u"keyword pass: "_s + QString::number(scored.size()) + u" rows for "_s
                                             + QString::number(keywords.size()) + u" keywords"_s);
}

QCoro::Task<> EntrySearchService::vectorPass(QString trimmedQuery, QUuid user, int limit,
                                             QHash<QString, double> &candidates)
{
    MatchParams params;
    params.query_embedding = co_await m_embeddings.generateEmbedding(trimmedQuery);
    params.match_threshold = matchThreshold;
    // Twice the limit leaves some spare for notes that search drops by tag, with a cap of 50:
    // limit 10 asks for 20, limit 40 for 50.
    params.match_count = std::min(2 * limit, 50);
    params.p_user_id = user;
    PostgrestQuery call = m_supabase.client().rpc(u"match_journal_entries"_s, params.toJson());
    const BackendResponse response = co_await call.execute();
    // Every row is read before any enters, so a bad row leaves the keyword candidates as they were.
    const ScoredIds matches = readVectorRows(response.body);
    for (const auto &[id, similarity] : matches)
        mergeCandidate(candidates, id, similarity);
    Logger(entrySearchTag).info(u"🔍"_s, u"vector pass: "_s + QString::number(matches.size()) + u" rows"_s);
}

QCoro::Task<QList<JournalEntry>> EntrySearchService::search(QString query, int limit)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return {};
    const std::optional<QUuid> user = m_supabase.currentUserId();
    if (!user) {
        Logger(entrySearchTag).error(u"❌"_s, u"No authenticated user"_s);
        co_return {};
    }
    const QString userIdText = lowerText(*user);
    const QStringList keywords = extractKeywords(trimmed);
    QHash<QString, double> candidates;
    if (!keywords.isEmpty()) {
        try {
            co_await keywordPass(userIdText, keywords, limit, candidates);
        } catch (...) {
            candidates.clear();
            Logger(entrySearchTag)
                .warning(u"⚠️"_s, u"keyword pass failed: "_s + failureDescription(std::current_exception()));
        }
    }
    try {
        co_await vectorPass(trimmed, *user, limit, candidates);
    } catch (...) {
        Logger(entrySearchTag)
            .warning(u"⚠️"_s, u"vector pass failed (continuing keyword-only): "_s
                                 + failureDescription(std::current_exception()));
    }

    if (candidates.isEmpty()) {
        Logger(entrySearchTag).info(u"🔍"_s, u"no matches for a query of "_s + Logger::lengthOf(trimmed));
        co_return {};
    }
    QList<JournalEntry> notes;
    try {
        // QHash gives its keys in no defined order, so the order of the notes means nothing until
        // sortByScore has run.
        notes = co_await m_rows->fetchOwnEntriesWithIdTexts(*user, candidates.keys());
    } catch (...) {
        Logger(entrySearchTag)
            .error(u"❌"_s, u"entry resolve failed: "_s + failureDescription(std::current_exception()));
        co_return {};
    }
    // Hidden notes go before the cut, so they don't take up places within the limit. A note is
    // dropped for internal_only among its tags, but for quick-task only when that is its sole tag.
    notes.removeIf([](const JournalEntry &note) {
        return note.tags.contains(u"internal_only"_s) || note.tags == QStringList{u"quick-task"_s};
    });
    sortByScore(notes, candidates);
    // A negative limit is not a valid list size, so it is raised to 0 and gives an empty result.
    if (notes.size() > limit)
        notes.resize(std::max(limit, 0));
    Logger(entrySearchTag)
        .info(u"✅"_s, u"query of "_s + Logger::lengthOf(trimmed) + u" → "_s + QString::number(notes.size()) + u" results"_s);
    co_return notes;
}

} // namespace quorvel
