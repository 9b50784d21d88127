/*
 * Runs the entry search against a simulated backend of 10,000 notes and checks both the ranking
 * and the number of requests. Note text, id and vector are all computed from the note's number, so
 * the handlers can rebuild a row from an id without a table of notes. A search gets its query
 * vector from the embeddings handler, sends it to the match handler, which compares it with the
 * stored vectors, and then reads the full rows by id. Keyword reads are answered with nothing,
 * which leaves the vectors to decide the result.
 */
#include "SemanticFixture.h"

#include "semantic/CosineSimilarity.h"
#include "semantic/EntrySearchService.h"
#include "support/StableHash.h"
#include "support/UuidText.h"

#include <QtCore/QUrl>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr int scaleNoteCount = 10000;
// 10,000 notes over 40 topics make 250 per topic, more than the 50 matches a search asks for, so
// one topic can fill the whole list.
constexpr int scaleTopics = 40;

QString scaleNoteText(int i)
{
    // The topic comes last, so the text from "topic " onwards is identical for all notes of a
    // topic. Note 4321 reads "Entry 4321 on topic 1".
    return u"Entry %1 on topic %2"_s.arg(i).arg(i % scaleTopics);
}

QUuid scaleNoteId(int i)
{
    // The number is written in decimal, padded to the 12 digits of the last group: 4321 ends in
    // 000000004321. The row handler reads it back from there.
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0')));
}

// The proxy's stand-in: the same text always gives the same vector; a note leans towards its topic, so
// notes of one topic resemble each other above the search's threshold and others do not.
QList<float> scaleEmbedding(const QString &text)
{
    // The state is passed by value, so a seed gives the same vector on each call. The
    // multiplication wraps at 64 bits, which is well defined for unsigned numbers.
    const auto randomVector = [](quint64 state) {
        QList<float> vector(EmbeddingService::embeddingDimensions);
        for (float &value : vector) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift keeps the upper 53 bits, as many as a double holds exactly; dividing by
            // 2^53 gives 0 to 1, which is then stretched to -1 to 1.
            value = float(double(state >> 11) / double(1ULL << 53) * 2.0 - 1.0);
        }
        return vector;
    };
    QList<float> vector = randomVector(StableHash::hash(text));
    const qsizetype topicAt = text.indexOf(u"topic "_s);
    if (topicAt >= 0) {
        // Notes of one topic share this second vector. Their cosine comes out near 1 / (1 + 0.6²)
        // ≈ 0.74, and that of notes from different topics near 0.
        const QList<float> topic = randomVector(StableHash::hash(text.mid(topicAt)));
        for (qsizetype i = 0; i < vector.size(); ++i)
            vector[i] = 0.6f * vector[i] + topic[i];
    }
    return vector;
}

// A backend that holds 10,000 notes with their vectors and ranks them for match_journal_entries with the
// same cosine as the app.
class EntrySearchAtScaleTest : public SemanticTest
{
protected:
    EntrySearchAtScaleTest()
    {
        // The position in the list is the note's number; match() relies on this when it turns a
        // position into an id.
        for (int i = 0; i < scaleNoteCount; ++i)
            stored.append(scaleEmbedding(scaleNoteText(i)));
        backend.on("POST", embeddingsPath, [](const RecordedRequest &request) {
            // A single request sends a string and a batch an array; both are answered with one
            // vector per text, in order.
            const Json input = request.json()["input"];
            QList<QList<float>> vectors;
            if (input.is_string())
                vectors.append(scaleEmbedding(QString::fromStdString(input.get<std::string>())));
            else
                for (const Json &text : input)
                    vectors.append(scaleEmbedding(QString::fromStdString(text.get<std::string>())));
            return ScriptedReply::json(200, embeddingAnswer(vectors));
        });
        backend.on("POST", matchEntriesPath, [this](const RecordedRequest &request) { return match(request.json()); });
        backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
            const QString query = QUrl::fromPercentEncoding(request.rawQuery);
            // The keyword pass finds nothing here: the notes are found by their vectors alone.
            if (query.contains(u"or=("_s) || query.contains(u"and=("_s))
                return ScriptedReply::json(200, Json::array());
            const qsizetype open = query.indexOf(u"id=in.("_s);
            // Takes what stands between the parentheses; 7 is the length of "id=in.(".
            const QStringList ids = query.mid(open + 7, query.indexOf(u')', open) - open - 7).split(u',');
            Json rows = Json::array();
            for (const QString &id : ids) {
                const int i = int(QUuid::fromString(id).toString(QUuid::WithoutBraces).right(12).toInt());
                // All rows share one timestamp, so the order of the hits cannot come from the
                // time.
                rows.push_back({{"id", id.toStdString()},
                                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                                {"timestamp", "2026-01-01T10:00:00+00:00"},
                                {"raw_content", scaleNoteText(i).toStdString()},
                                {"processing_status", "completed"},
                                {"source_type", "text"},
                                {"created_at", "2026-01-01T10:00:00+00:00"},
                                {"updated_at", "2026-01-01T10:00:00+00:00"}});
            }
            return ScriptedReply::json(200, rows);
        });
    }

    ScriptedReply match(const Json &params) const
    {
        QList<float> query;
        for (const Json &value : params["query_embedding"])
            query.append(value.get<float>());
        const float threshold = params["match_threshold"].get<float>();
        const std::size_t count = params["match_count"].get<std::size_t>();
        QList<QPair<float, int>> ranked;
        for (int i = 0; i < scaleNoteCount; ++i) {
            const float similarity = cosineSimilarity(query, stored.at(i));
            if (similarity >= threshold)
                ranked.append({similarity, i});
        }
        // Capped at the size of the list, because the sort below needs a middle position inside
        // the range. With 250 matches and a count of 50, only the best 50 are put in order.
        const auto kept = ranked.begin() + qsizetype(std::min<std::size_t>(count, std::size_t(ranked.size())));
        std::partial_sort(ranked.begin(), kept, ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        Json rows = Json::array();
        for (auto it = ranked.begin(); it != kept; ++it)
            rows.push_back({{"entry_id", lowerText(scaleNoteId(it->second)).toStdString()}, {"similarity", it->first}});
        return ScriptedReply::json(200, rows);
    }

    QList<QList<float>> stored;
    EntrySearchService search{service, embeddings, &uuids};
};

TEST_F(EntrySearchAtScaleTest, AQueryWithANotesOwnVectorFindsThatNoteFirst)
{
    for (int n : {0, 4321, 9999}) {
        SCOPED_TRACE(n);
        // The request counts below are per query, so the records of the previous round have to go.
        backend.clearRequests();
        const QList<JournalEntry> hits = runTask(search.search(scaleNoteText(n), 30));
        ASSERT_EQ(hits.size(), 30);
        EXPECT_EQ(hits.first().id, scaleNoteId(n));
        // The rest are its topic's notes, ranked by the backend.
        for (const JournalEntry &hit : hits)
            EXPECT_TRUE(hit.rawContent.endsWith(u" on topic %1"_s.arg(n % scaleTopics))) << hit.rawContent.toStdString();
        // One query vector, one ranked list of at most 50, the keyword reads (every word, then any) and one
        // resolve: the cost does not grow with the notes.
        EXPECT_EQ(backend.requestsTo("POST", embeddingsPath).size(), 1);
        EXPECT_EQ(backend.requestsTo("POST", matchEntriesPath).size(), 1);
        // With a single keyword, "every word" and "any word" ask the same thing, so one read is
        // enough.
        const qsizetype keywordReads = EntrySearchService::extractKeywords(scaleNoteText(n)).size() > 1 ? 2 : 1;
        EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/journal_entries").size(), keywordReads + 1);
    }
}

} // namespace
} // namespace quorvel::test
