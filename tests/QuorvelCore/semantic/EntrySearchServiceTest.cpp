/*
 * Checks the entry search from the query text to the ranked notes, with the backend's answers
 * scripted per route. A search runs a keyword pass over the notes table and a pass by meaning
 * through the embeddings proxy and the match procedure, merges both into one score per id, and
 * reads the full rows of the ids found. Tag filtering and the final order depend on those full
 * rows, so a note without one drops out. Either pass may come back empty or fail without stopping
 * the other. The tests compare the exact queries sent, the order of the hits and the log lines;
 * the last ones call the keyword extraction and the score merging directly.
 */
#include "../notes/NoteRowGatewayFixture.h"

#include "LogCapture.h"
#include "semantic/EmbeddingService.h"
#include "semantic/EntrySearchService.h"

#include <QtCore/QSet>
#include <algorithm>
#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using namespace note_rows;

const QUuid searchNoteD = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-00000000D0D0");
const QUuid searchNoteE = QUuid::fromString(u"EEEEEEEE-0000-4000-8000-00000000E0E0");
const QUuid searchNoteF = QUuid::fromString(u"FFFFFFFF-0000-4000-8000-00000000F0F0");
// Stands for a deleted note: it turns up among the keyword rows but has no full row.
const QUuid searchNoteGone = QUuid::fromString(u"99999999-0000-4000-8000-000000009090");

// A row as the keyword reads return it, without a title; a test that needs one adds it.
Json searchKeywordRow(const QUuid &id, const char *raw, const char *summary)
{
    Json row{{"id", lowerText(id).toStdString()}, {"raw_content", raw}};
    // A null summary becomes a JSON null. The check comes first because a null character pointer
    // must not be read as a string.
    row["ai_summary"] = summary ? Json(summary) : Json(nullptr);
    return row;
}

// Starts from a complete note row and replaces only what the ranking and the tag filter look at.
Json searchFullRow(const QUuid &id, const char *timestamp, Json tags = Json::array())
{
    Json row = noteRow(id);
    row["timestamp"] = timestamp;
    row["tags"] = std::move(tags);
    return row;
}

class EntrySearchServiceTest : public SignedInGatewayTest
{
protected:
    // Keyword rows and full rows on one route: the keyword queries are those with an "and" or "or" filter.
    void answer(Json keywordRows, Json fullRows)
    {
        // The handler keeps its own copies of the rows, since it runs after this function has
        // returned. Both keyword reads get the same rows, so a note can reach the search twice
        // within one pass.
        backend.on("GET", entriesPath, [keywordRows, fullRows](const RecordedRequest &request) {
            // The "order=" parameter does not contain "or=", and the read by ids has neither
            // filter, so it falls through to the full rows.
            const bool keywords = request.rawQuery.contains("or=") || request.rawQuery.contains("and=");
            return ScriptedReply::json(200, keywords ? keywordRows : fullRows);
        });
    }

    // The query's vector and the notes the backend's match procedure ranks for it.
    void answerMeaning(Json vectorRows)
    {
        // The vector uses values that are exact in binary, so the body sent on to the match
        // procedure can be compared as text. A test that skips this function leaves the proxy
        // without an answer, and the pass by meaning fails.
        backend.on("POST", embeddingsPath,
                   ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {0.5, -0.25}}, {"index", 0}}})},
                                             {"model", "text-embedding-3-small"},
                                             {"usage", {{"prompt_tokens", 1}, {"total_tokens", 1}}}}));
        backend.on("POST", matchPath, ScriptedReply::json(200, std::move(vectorRows)));
    }

    // Keyword reads and the read of full rows share this route and are listed in the order they
    // were sent, the full rows last.
    QList<RecordedRequest> rowReads() const { return backend.requestsTo("GET", entriesPath); }

    QList<QUuid> idsOf(const QList<JournalEntry> &notes) const
    {
        QList<QUuid> ids;
        for (const JournalEntry &note : notes)
            ids.append(note.id);
        return ids;
    }

    static inline const QByteArray embeddingsPath = "/functions/v1/ai-proxy/embeddings";
    static inline const QByteArray matchPath = "/rest/v1/rpc/match_journal_entries";

    // Members are built in the order of declaration: the id source comes first because both
    // services take its address, and the search takes the embedding service.
    SequentialUuidSource uuids;
    EmbeddingService embeddings{service, clock, &uuids};
    EntrySearchService search{service, embeddings, &uuids};
};

Json searchVectorRow(const QUuid &id, std::optional<double> similarity)
{
    Json row{{"entry_id", lowerText(id).toStdString()}};
    // A missing similarity is sent as a JSON null, not left out, so the search has to cope with an
    // id that has no score.
    row["similarity"] = similarity ? Json(*similarity) : Json(nullptr);
    return row;
}

TEST_F(EntrySearchServiceTest, KeywordPassSendsThisRequestAndOrdersHitsByScoreThenTime)
{
    // The fixture starts signed out, and a search without a user ends before any request.
    signIn();
    // D and E hold one word in the text and the other in the summary, so only their tags keep them
    // out. E has "quick-task" alone and is dropped; F has "work" beside it and stays.
    answer(Json::array({searchKeywordRow(noteA, "Budget review went well", "The budget"),
                        searchKeywordRow(noteB, "budget only", nullptr),
                        searchKeywordRow(noteC, "a review", "nothing else"),
                        searchKeywordRow(searchNoteD, "budget", "review"),
                        searchKeywordRow(searchNoteE, "budget", "review"),
                        searchKeywordRow(searchNoteF, "review", nullptr),
                        searchKeywordRow(searchNoteGone, "budget review", nullptr)}),
           Json::array({searchFullRow(noteB, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(noteC, "2026-03-02T09:00:00+00:00"),
                        searchFullRow(noteA, "2026-02-01T09:00:00+00:00"),
                        searchFullRow(searchNoteD, "2026-03-05T09:00:00+00:00", Json::array({"internal_only"})),
                        searchFullRow(searchNoteE, "2026-03-05T09:00:00+00:00", Json::array({"quick-task"})),
                        searchFullRow(searchNoteF, "2026-01-01T09:00:00+00:00",
                                      Json::array({"quick-task", "work"}))}));

    // The repeated word in three spellings counts once, which leaves the keywords "budget" and
    // "review".
    const QList<JournalEntry> hits = runTask(search.search(u"  Budget budget BUDGET review\n"_s, 30));

    // The pass by meaning fails here (no proxy answer): the keyword hits stand alone. The notes holding
    // every word are asked for first, then those holding any.
    ASSERT_EQ(rowReads().size(), 3);
    // Each word may stand in any of the three columns, but every word has to be found. The row
    // limit is four times the wanted hits, capped at 100: 30 would give 120.
    EXPECT_EQ(queryOf(rowReads().at(0)),
              u"select=id,title,raw_content,ai_summary&user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab"
              "&and=(or(title.ilike.*budget*,raw_content.ilike.*budget*,ai_summary.ilike.*budget*),"
              "or(title.ilike.*review*,raw_content.ilike.*review*,ai_summary.ilike.*review*))"
              "&order=timestamp.desc,id.asc&offset=0&limit=100"_s);
    // The same conditions in one flat list, so a single word in a single column is enough.
    EXPECT_EQ(queryOf(rowReads().at(1)),
              u"select=id,title,raw_content,ai_summary&user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab"
              "&or=(title.ilike.*budget*,raw_content.ilike.*budget*,ai_summary.ilike.*budget*,"
              "title.ilike.*review*,raw_content.ilike.*review*,ai_summary.ilike.*review*)"
              "&order=timestamp.desc,id.asc&offset=0&limit=100"_s);
    const QString resolve = queryOf(rowReads().at(2));
    const QString resolvePrefix =
        u"select="_s + noteColumnsOnWire + u"&user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab&id=in.("_s;
    // The cuts below count on this prefix and on the ending, so a mismatch has to stop the test
    // here.
    ASSERT_TRUE(resolve.startsWith(resolvePrefix)) << resolve.toStdString();
    const QString pages = u")&order=id.asc&offset=0&limit=1000"_s;
    ASSERT_TRUE(resolve.endsWith(pages)) << resolve.toStdString();
    const QStringList asked = resolve.mid(resolvePrefix.size()).chopped(pages.size()).split(u',');
    // Compared as a set, because the order of the ids in the request is not part of the contract.
    // D and E are still asked for: the keyword rows carry no tags, so the filter can work only on
    // the full rows.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
              (QSet<QString>{lowerText(noteA), lowerText(noteB), lowerText(noteC), lowerText(searchNoteD),
                             lowerText(searchNoteE), lowerText(searchNoteF), lowerText(searchNoteGone)}));

    // A matches both words (1.0); B, C and F one each (0.75), later first; D and E are dropped by tag,
    // the deleted note by its missing row.
    EXPECT_EQ(idsOf(hits), (QList<QUuid>{noteA, noteC, noteB, searchNoteF}));
}

// The notes table as PostgREST filters it: "or=(…)" and "and=(or(…),…)" of case-blind "ilike.*word*"
// conditions, newest first, cut at "limit"; "id=in.(…)" reads full rows.
class FilteringNotes
{
public:
    struct Note
    {
        QUuid id;
        QString title;
        QString raw;
    };
    // The caller has to append in this order; answer() reads from the front and does not sort.
    QList<Note> newestFirst;

    ScriptedReply answer(const RecordedRequest &request) const
    {
        const QUrlQuery query(QUrl::fromPercentEncoding(request.rawQuery));
        Json rows = Json::array();
        // The key must match in full, so "user_id", which other reads carry too, does not count as
        // "id".
        if (query.hasQueryItem(u"id"_s)) {
            const QString in = query.queryItemValue(u"id"_s);
            // Turns "in.(a,b)" into "a,b": four characters go at the front and one at the end.
            const QStringList ids = in.mid(4, in.size() - 5).split(u',');
            for (const Note &note : newestFirst) {
                if (ids.contains(lowerText(note.id)))
                    rows.push_back(full(note));
            }
            return ScriptedReply::json(200, rows);
        }
        const bool every = query.hasQueryItem(u"and"_s);
        const QString tree = query.queryItemValue(every ? u"and"_s : u"or"_s);
        // Removes the outer parentheses. An "and" tree gives one "or(…)" group per word, an "or"
        // tree gives single column conditions.
        const QStringList terms = split(tree.mid(1, tree.size() - 2));
        const int limit = query.queryItemValue(u"limit"_s).toInt();
        for (const Note &note : newestFirst) {
            // Stops at the limit while going from new to old, so older matches are cut off, as in
            // a sorted and limited query.
            if (int(rows.size()) == limit)
                break;
            const auto meets = [&](const QString &term) { return holds(note, term); };
            if (every ? std::all_of(terms.cbegin(), terms.cend(), meets) : std::any_of(terms.cbegin(), terms.cend(), meets))
                rows.push_back({{"id", lowerText(note.id).toStdString()}, {"title", note.title.toStdString()},
                                {"raw_content", note.raw.toStdString()}, {"ai_summary", nullptr}});
        }
        return ScriptedReply::json(200, rows);
    }

private:
    // Splits at the commas outside parentheses.
    static QStringList split(const QString &list)
    {
        QStringList parts;
        int depth = 0;
        QString part;
        for (const QChar c : list) {
            // A comma inside a group belongs to that group: "or(a,b),or(c,d)" splits into
            // "or(a,b)" and "or(c,d)".
            if (c == u',' && depth == 0) {
                parts.append(part);
                part.clear();
                continue;
            }
            depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
            part += c;
        }
        // The last part has no comma after it and is added here; an empty list therefore gives one
        // empty part.
        parts.append(part);
        return parts;
    }
    // Decides a single condition, or calls itself for each member of an "or(…)" group until one
    // holds.
    static bool holds(const Note &note, const QString &term)
    {
        if (term.startsWith(u"or(")) {
            const QStringList inner = split(term.mid(3, term.size() - 4));
            return std::any_of(inner.cbegin(), inner.cend(), [&](const QString &t) { return holds(note, t); });
        }
        // "title.ilike.*budget*" gives the column, the operator and the pattern, whose stars are
        // then cut off. A word with a dot in it would be split as well, so the queries here use
        // none.
        const QStringList parts = term.split(u'.');
        const QString word = parts.at(2).mid(1, parts.at(2).size() - 2);
        // Any other column, the summary included, counts as empty and matches nothing, in line
        // with the null summary in the rows.
        const QString column = parts.at(0) == u"title" ? note.title : parts.at(0) == u"raw_content" ? note.raw : QString();
        return column.contains(word, Qt::CaseInsensitive);
    }
    static Json full(const Note &note)
    {
        Json row = noteRow(note.id, note.raw.toStdString());
        row["title"] = note.title.toStdString();
        return row;
    }
};

// "Bulk note 4998" among 150 newer notes that all say "bulk note": the newest notes holding any word are
// all newer, so the one holding every word is found by the first read and ranks first.
TEST_F(EntrySearchServiceTest, ANoteHoldingEveryWordIsFoundFirstBehindManyNewerNotesHoldingOne)
{
    signIn();
    FilteringNotes notes;
    // Titles run from "Bulk note 5150" down to "Bulk note 5001", so none of them contains 4998.
    for (int n = 150; n > 0; --n)
        notes.newestFirst.append({QUuid::fromString(u"BB000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'))),
                                  u"Bulk note %1"_s.arg(5000 + n), u"bulk import, the usual"_s});
    const QUuid wanted = QUuid::fromString(u"BB000000-0000-4000-8000-00000000AAAA"_s);
    // Added last and thus the oldest, in place 151.
    notes.newestFirst.append({wanted, u"Bulk note 4998"_s, u"bulk import, the usual"_s});
    backend.on("GET", entriesPath, [&notes](const RecordedRequest &request) { return notes.answer(request); });

    // 25 hits allow 100 rows per read. The read for any word fills up with newer notes before it
    // gets to the wanted one, so that note can come only from the read for every word.
    const QList<JournalEntry> hits = runTask(search.search(u"Bulk note 4998"_s, 25));
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits.first().id, wanted);
    // The places after the first are filled with notes that hold just some of the words.
    EXPECT_EQ(hits.size(), 25);
}

TEST_F(EntrySearchServiceTest, LimitBoundsTheKeywordRowsAndTheHits)
{
    signIn();
    answer(Json::array({searchKeywordRow(noteA, "budget", nullptr), searchKeywordRow(noteB, "budget", nullptr),
                        searchKeywordRow(noteC, "budget", nullptr)}),
           Json::array({searchFullRow(noteA, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(noteB, "2026-03-03T09:00:00+00:00"),
                        searchFullRow(noteC, "2026-03-02T09:00:00+00:00")}));

    const QList<JournalEntry> hits = runTask(search.search(u"budget"_s, 2));

    // Two hits times four gives 8 rows, leaving spare candidates for those lost to tags or missing
    // rows.
    EXPECT_TRUE(queryOf(rowReads().at(0)).endsWith(u"&limit=8"_s));
    // All three score the same, so the time decides: B, then C. A is the oldest and falls off,
    // which shows that the cut comes after the sorting.
    EXPECT_EQ(idsOf(hits), (QList<QUuid>{noteB, noteC}));
}

TEST_F(EntrySearchServiceTest, EndsEmptyWithoutRequestWhenNothingCanBeAsked)
{
    // The route would deliver a hit, so an empty result below can only mean that nothing was
    // asked.
    answer(Json::array({searchKeywordRow(noteA, "budget", nullptr)}), Json::array({searchFullRow(noteA, "2026-03-01T09:00:00+00:00")}));
    LogCapture logs;

    EXPECT_TRUE(runTask(search.search(u"budget"_s, 30)).isEmpty());
    EXPECT_TRUE(logs.contains(u"No authenticated user"_s));

    signIn();
    EXPECT_TRUE(runTask(search.search(u" \n\t "_s, 30)).isEmpty());
    // The Unicode line separator counts as white space too, so this query is as blank as the one
    // before.
    EXPECT_TRUE(runTask(search.search(u"\u2028 \t"_s, 30)).isEmpty());
    // Covers all three searches above: neither the signed-out one nor the blank ones sent
    // anything.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(EntrySearchServiceTest, FailedQueriesGiveAnEmptyListAndALogLine)
{
    signIn();
    LogCapture logs;
    backend.on("GET", entriesPath, ScriptedReply::json(500, Json{{"message", "boom"}}));
    EXPECT_TRUE(runTask(search.search(u"budget"_s, 30)).isEmpty());
    EXPECT_TRUE(logs.contains(u"keyword pass failed: "_s));
    EXPECT_TRUE(logs.contains(u"vector pass failed (continuing keyword-only): Embedding service error: "_s));
    // One keyword needs one read, and with no candidates the read of full rows is left out.
    EXPECT_EQ(rowReads().size(), 1);

    backend.clearRequests();
    // A single keyword is asked for with the "or" filter. That read succeeds here and the read of
    // full rows fails, so the search gets one step further than before.
    backend.on("GET", entriesPath, [](const RecordedRequest &request) {
        if (request.rawQuery.contains("or="))
            return ScriptedReply::json(200, Json::array({searchKeywordRow(noteA, "budget", nullptr)}));
        return ScriptedReply::json(500, Json{{"message", "boom"}});
    });
    EXPECT_TRUE(runTask(search.search(u"budget"_s, 30)).isEmpty());
    EXPECT_TRUE(logs.contains(u"entry resolve failed: "_s));
    EXPECT_EQ(rowReads().size(), 2);

    // Both passes found notes, and still nothing when the notes cannot be read.
    answerMeaning(Json::array({searchVectorRow(noteB, 0.9)}));
    EXPECT_TRUE(runTask(search.search(u"budget"_s, 30)).isEmpty());
}

TEST_F(EntrySearchServiceTest, AWordOnlyInTheTitleFindsTheNoteAndTheLogHoldsNoQuery)
{
    signIn();
    Json titled = searchKeywordRow(noteA, "We moved the calendar work to March", nullptr);
    // The keyword row has no title by default; here it is the one place that holds both words.
    titled["title"] = "Launch sync \U0001F680";
    answer(Json::array({titled, searchKeywordRow(noteB, "sync the drives", "sync")}),
           Json::array({searchFullRow(noteA, "2026-03-01T09:00:00+00:00"), searchFullRow(noteB, "2026-02-01T09:00:00+00:00")}));
    LogCapture logs;

    const QList<JournalEntry> hits = runTask(search.search(u"launch sync"_s, 30));

    // Both words are in A's title alone (1.0); B holds one of them (0.75).
    EXPECT_EQ(idsOf(hits), (QList<QUuid>{noteA, noteB}));
    const QString all = logs.lines().join(u'\n');
    // The log gives the length of the query, 11 characters for "launch sync", in place of its
    // text.
    EXPECT_TRUE(all.contains(u"query of <11 chars> → 2 results"_s)) << all.toStdString();
    // Both keyword reads return the same two rows, yet the pass reports 2 and not 4: a note found
    // by both is counted once.
    EXPECT_TRUE(all.contains(u"keyword pass: 2 rows for 2 keywords"_s)) << all.toStdString();
    // The words also stand in the notes, so this check covers note text that slips into the log as
    // well as the query.
    for (const QString &word : {u"launch"_s, u"sync"_s})
        EXPECT_FALSE(all.contains(word, Qt::CaseInsensitive)) << word.toStdString() << "\n" << all.toStdString();
}

TEST_F(EntrySearchServiceTest, MeaningPassAsksForTheUsersMatchesAndMergesThemWithKeywordHits)
{
    signIn();
    // A: two of four keywords only (0.75). B: meaning only (0.8). C: both (0.75 and 0.82 → 0.92). F: meaning only
    // (0.93), just above C. D: meaning without a similarity (0). E: meaning only but internal.
    answer(Json::array({searchKeywordRow(noteA, "alpha beta", nullptr), searchKeywordRow(noteC, "alpha beta", nullptr)}),
           Json::array({searchFullRow(noteA, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(noteB, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(noteC, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(searchNoteD, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(searchNoteE, "2026-03-01T09:00:00+00:00", Json::array({"internal_only"})),
                        searchFullRow(searchNoteF, "2026-03-01T09:00:00+00:00")}));
    answerMeaning(Json::array({searchVectorRow(noteB, 0.8), searchVectorRow(noteC, 0.82),
                               searchVectorRow(searchNoteD, std::nullopt), searchVectorRow(searchNoteE, 0.99),
                               searchVectorRow(searchNoteF, 0.93)}));
    LogCapture logs;

    // All full rows share one timestamp, so the scores alone decide the order.
    const QList<JournalEntry> hits = runTask(search.search(u"Alpha beta gamma delta"_s, 30));

    // C gets its better score plus 0.1 for being found by both passes: 0.82 + 0.1 = 0.92, just
    // below F. A appears in both keyword reads but gets no such bonus; with it, 0.85 would lift A
    // above B at 0.8. D ranks last with 0 but is not dropped.
    EXPECT_EQ(idsOf(hits), (QList<QUuid>{searchNoteF, noteC, noteB, noteA, searchNoteD}));
    const QList<RecordedRequest> embedded = backend.requestsTo("POST", embeddingsPath);
    ASSERT_EQ(embedded.size(), 1);
    // The proxy gets the query as typed, capitals included, not the extracted keywords.
    EXPECT_EQ(embedded.first().json()["input"], "Alpha beta gamma delta");
    const QList<RecordedRequest> matched = backend.requestsTo("POST", matchPath);
    ASSERT_EQ(matched.size(), 1);
    // Compared as text, so the order of the keys and the way the numbers are written count too.
    // The user's id goes along to limit the matches to that user's notes.
    EXPECT_EQ(matched.first().body,
              R"({"query_embedding":[0.5,-0.25],"match_threshold":0.3,"match_count":50,)"
              R"("p_user_id":"2b5a1c9e-0000-4000-8000-0000000000ab"})");
    // E is included in this count, since tags are looked at later.
    EXPECT_TRUE(logs.contains(u"vector pass: 5 rows"_s));

    // A smaller limit asks both passes for fewer rows.
    backend.clearRequests();
    runTask(search.search(u"Alpha beta gamma delta"_s, 10));
    EXPECT_TRUE(queryOf(rowReads().at(0)).endsWith(u"&limit=40"_s));
    // The match count is twice the wanted hits, capped at 50: 10 gives 20, while 30 gave 50 above.
    EXPECT_EQ(backend.requestsTo("POST", matchPath).first().json()["match_count"], 20);
    EXPECT_TRUE(runTask(search.search(u"Alpha beta gamma delta"_s, 0)).isEmpty());
}

TEST_F(EntrySearchServiceTest, QueryWithoutKeywordsIsSearchedByMeaningAlone)
{
    signIn();
    answer(Json::array(), Json::array({searchFullRow(noteB, "2026-03-01T09:00:00+00:00")}));
    answerMeaning(Json::array({searchVectorRow(noteB, 0.4)}));

    // Each word here is either too common or too short to be a keyword, so the keyword pass has
    // nothing to ask.
    const QList<JournalEntry> hits = runTask(search.search(u"Find the notes about AI"_s, 30));

    EXPECT_EQ(idsOf(hits), QList<QUuid>{noteB});
    ASSERT_EQ(rowReads().size(), 1); // the resolve only
    EXPECT_FALSE(rowReads().first().rawQuery.contains("or="));
}

TEST_F(EntrySearchServiceTest, FailingMeaningPassLeavesTheKeywordHitsInTheirOrder)
{
    signIn();
    // With equal times, B comes first only because it holds both words and A just one.
    answer(Json::array({searchKeywordRow(noteA, "budget", nullptr), searchKeywordRow(noteB, "budget review", nullptr)}),
           Json::array({searchFullRow(noteA, "2026-03-01T09:00:00+00:00"),
                        searchFullRow(noteB, "2026-03-01T09:00:00+00:00")}));
    // The row has a similarity but no entry_id, so it cannot be tied to a note.
    const Json noSimilarityKey = Json::array({Json{{"similarity", 0.9}}});
    // The cases break the pass at three successive points: the request for the vector, the call of
    // the match procedure, and the reading of its rows.
    const struct
    {
        const char *name;
        ScriptedReply proxy;
        ScriptedReply match;
    } cases[] = {
        {"proxy refuses", ScriptedReply::json(429, Json::object()), ScriptedReply::json(200, Json::array())},
        {"procedure fails", ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {1.0}}, {"index", 0}}})},
                                                      {"model", "m"},
                                                      {"usage", {{"prompt_tokens", 1}, {"total_tokens", 1}}}}),
         ScriptedReply::json(404, {{"message", "no such function"}})},
        {"row without id", ScriptedReply::json(200, {{"data", Json::array({{{"embedding", {1.0}}, {"index", 0}}})},
                                                     {"model", "m"},
                                                     {"usage", {{"prompt_tokens", 1}, {"total_tokens", 1}}}}),
         ScriptedReply::json(200, noSimilarityKey)},
    };
    // One handler per route, so an answer a case never used cannot reach the next case.
    auto proxyReply = std::make_shared<ScriptedReply>();
    // The handlers hold shared pointers and return what these point to at the time of the request,
    // so the loop can change the reply without registering the route again.
    auto matchReply = std::make_shared<ScriptedReply>();
    backend.on("POST", embeddingsPath, [proxyReply](const RecordedRequest &) { return *proxyReply; });
    backend.on("POST", matchPath, [matchReply](const RecordedRequest &) { return *matchReply; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        *proxyReply = c.proxy;
        *matchReply = c.match;
        // A new capture per case, so the line of an earlier case cannot satisfy the check below.
        LogCapture logs;
        EXPECT_EQ(idsOf(runTask(search.search(u"budget review"_s, 30))), (QList<QUuid>{noteB, noteA}));
        EXPECT_TRUE(logs.contains(u"⚠️ [search] vector pass failed (continuing keyword-only): "_s))
            << logs.lines().join(u'\n').toStdString();
    }
}

// The query is kept as raw UTF-8 bytes, which lets a case spell out a decomposed accent byte by
// byte.
struct KeywordCase
{
    const char *query;
    QStringList keywords;
};

TEST(EntrySearchKeywords, ExtractsDistinctSignificantWordsInOrder)
{
    // Words of fewer than three characters drop out ("AI", "Öl", "x", "2"), as do common ones such
    // as "the" and "about"; "2026" is long enough to stay. Hyphens, apostrophes and the signs used
    // in filter syntax end a word. From ten words the first eight are kept.
    const KeywordCase cases[] = {
        {"Find the notes about AI", {}},
        {"Budget budget BUDGET review", {u"budget"_s, u"review"_s}},
        {"project-x's plan, phase 2", {u"project"_s, u"plan"_s, u"phase"_s}},
        {"one two three four five six seven eight nine ten",
         {u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s, u"six"_s, u"seven"_s, u"eight"_s}},
        {"Ärger über Öl 2026", {u"ärger"_s, u"über"_s, u"2026"_s}},
        // A decomposed accent is part of its letter: three characters, one word.
        {"e\xCC\x81te", {u"e\u0301te"_s}},
        {"50%,(x)*budget", {u"budget"_s}},
    };
    for (const KeywordCase &c : cases)
        EXPECT_EQ(EntrySearchService::extractKeywords(QString::fromUtf8(c.query)), c.keywords) << c.query;
}

// Works on the merge step alone, with the map from note id to score that both passes fill.
TEST(EntrySearchKeywords, ANoteFoundTwiceRanksAboveItsBetterScore)
{
    QHash<QString, double> candidates;
    EntrySearchService::mergeCandidate(candidates, u"a"_s, 0.6);
    EntrySearchService::mergeCandidate(candidates, u"a"_s, 0.9);
    EntrySearchService::mergeCandidate(candidates, u"b"_s, 0.4);
    // The better score, 0.9, gains 0.1 for the second find. An id seen once, such as b, keeps its
    // score unchanged.
    EXPECT_DOUBLE_EQ(candidates.value(u"a"_s), 1.0);
    EXPECT_DOUBLE_EQ(candidates.value(u"b"_s), 0.4);
}

} // namespace
} // namespace quorvel::test
