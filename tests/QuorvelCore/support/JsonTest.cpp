/*
 * Checks the JSON layer by reading sample records, breaking them one fault at a time and writing
 * them back. Reading goes through JsonReader, which turns a fault into a JsonDecodingError with a
 * kind and a path; nested records and lists add their own steps to that path. Writing goes through
 * JsonWriter, whose options decide the form of ids and dates. The later tests cover single values:
 * floats, enums kept as text, raw JSON text and 64-bit integers.
 */
#include "support/Json.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Kind = JsonDecodingError::Kind;

namespace {

// A small record in the shape every record of the product takes.
struct Attachment
{
    QString path;
    std::optional<qint64> byteSize;

    // Takes no JsonOptions, unlike Note, yet Note reads and writes lists of these: a record type
    // may have either form.
    static Attachment fromJson(const Json &json)
    {
        const JsonReader reader(json);
        return Attachment{reader.required<QString>("path"), reader.optional<qint64>("byte_size")};
    }

    // An absent byte size leaves the member out altogether, so {"path": "b.png"} is written back
    // as it was read.
    Json toJson() const { return JsonWriter().set("path", path).setOptional("byte_size", byteSize).take(); }

    bool operator==(const Attachment &) const = default;
};

// Has one field for each way of reading the tests need: required, optional, defaulted, list, map
// and nested record.
struct Note
{
    QUuid id;
    QString title;
    std::optional<QString> summary;
    bool pinned = false;
    int order = 0;
    double score = 0;
    QDateTime createdAt;
    QStringList tags;
    QList<Attachment> attachments;
    QMap<QString, QString> translations;
    std::optional<Attachment> cover;

    // Fields are read in this order and the first fault ends the reading, so a record with several
    // faults reports the earliest one read. The mutations below therefore break one thing each.
    static Note fromJson(const Json &json, const JsonOptions &options)
    {
        const JsonReader reader(json, options);
        Note note;
        note.id = reader.required<QUuid>("id");
        note.title = reader.required<QString>("title");
        note.summary = reader.optional<QString>("summary");
        note.pinned = reader.required<bool>("pinned");
        note.order = reader.required<int>("order");
        note.score = reader.required<double>("score");
        note.createdAt = reader.required<QDateTime>("createdAt");
        note.tags = reader.required<QStringList>("tags");
        note.attachments = reader.required<QList<Attachment>>("attachments");
        // A missing or null member gives the empty map, but a present one of the wrong type is
        // still an error.
        note.translations = reader.valueOr<QMap<QString, QString>>("translations", {});
        note.cover = reader.optional<Attachment>("cover");
        return note;
    }

    Json toJson(const JsonOptions &options) const
    {
        // The order of these calls is the order of the members in the output. It has to match
        // validNote(), because a test compares the two as text.
        return JsonWriter(options)
            .set("id", id)
            .set("title", title)
            .setOptional("summary", summary)
            .set("pinned", pinned)
            .set("order", order)
            .set("score", score)
            .set("createdAt", createdAt)
            .set("tags", tags)
            .set("attachments", attachments)
            .set("translations", translations)
            .setOptional("cover", cover)
            .take();
    }
};

// Parsed anew on each call, so a test can change its copy freely. The members are in the order
// Note writes them, the id is in upper case and the second attachment has no byte size; the round
// trip relies on all three.
Json validNote()
{
    return Json::parse(R"({
        "id": "6F1C2A34-9D3E-4B8A-A1F2-00000000ABCD",
        "title": "Standup",
        "summary": "Short",
        "pinned": true,
        "order": 3,
        "score": 0.5,
        "createdAt": 10.5,
        "tags": ["work", "daily"],
        "attachments": [{"path": "a.png", "byte_size": 12}, {"path": "b.png"}],
        "translations": {"de": "Hallo"},
        "cover": {"path": "c.png"}
    })");
}

// One change to a valid note and what reading it should then lead to.
struct Mutation
{
    // Shown in failure messages and turned into the test's name, so it must stay unique after
    // punctuation becomes underscores.
    const char *name;
    std::function<void(Json &)> apply;
    std::optional<Kind> rejectedWith; // nullopt: still reads
    // The full path of the faulty value, such as attachments[1].path. Left empty for changes that
    // still read.
    const char *path = "";
};

class JsonReaderMutationTest : public ::testing::TestWithParam<Mutation>
{
};

// Applies the change to a fresh note, then expects either a clean read or an error with exactly
// the given kind and path.
TEST_P(JsonReaderMutationTest, AcceptsOrRejectsWithKindAndPath)
{
    const Mutation &m = GetParam();
    Json json = validNote();
    m.apply(json);
    if (!m.rejectedWith) {
        EXPECT_NO_THROW(Note::fromJson(json, {})) << m.name;
        return;
    }
    // FAIL() returns from the test, so it is reached only if no error was thrown. An exception of
    // another type is not caught here and fails the test as well.
    try {
        Note::fromJson(json, {});
        FAIL() << m.name << " should be rejected";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), *m.rejectedWith) << m.name;
        EXPECT_EQ(error.pathText(), QString::fromUtf8(m.path)) << m.name;
    }
}

// The first eight changes still read. For the rest the kind follows one pattern: a missing member
// is keyNotFound, null is valueNotFound, the wrong JSON type is typeMismatch, and the right type
// with an unusable value is dataCorrupted. So "2.5" would be a mismatch for order, while 2.5 is
// corrupted, as is 1e12, which is beyond a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Mutations, JsonReaderMutationTest,
    ::testing::Values(
        Mutation{"valid", [](Json &) {}, std::nullopt},
        Mutation{"extra key", [](Json &j) { j["unknown"] = 1; }, std::nullopt},
        Mutation{"optional missing", [](Json &j) { j.erase("summary"); }, std::nullopt},
        Mutation{"optional null", [](Json &j) { j["summary"] = nullptr; }, std::nullopt},
        Mutation{"defaulted null", [](Json &j) { j["translations"] = nullptr; }, std::nullopt},
        Mutation{"lower-case uuid", [](Json &j) { j["id"] = "6f1c2a34-9d3e-4b8a-a1f2-00000000abcd"; }, std::nullopt},
        Mutation{"whole float as int", [](Json &j) { j["order"] = 3.0; }, std::nullopt},
        Mutation{"int as double", [](Json &j) { j["score"] = 2; }, std::nullopt},
        Mutation{"required missing", [](Json &j) { j.erase("title"); }, Kind::keyNotFound, "title"},
        Mutation{"required null", [](Json &j) { j["title"] = nullptr; }, Kind::valueNotFound, "title"},
        Mutation{"text as number", [](Json &j) { j["title"] = 5; }, Kind::typeMismatch, "title"},
        Mutation{"optional wrong type", [](Json &j) { j["summary"] = true; }, Kind::typeMismatch, "summary"},
        Mutation{"flag as number", [](Json &j) { j["pinned"] = 1; }, Kind::typeMismatch, "pinned"},
        Mutation{"flag as text", [](Json &j) { j["pinned"] = "true"; }, Kind::typeMismatch, "pinned"},
        Mutation{"fractional int", [](Json &j) { j["order"] = 2.5; }, Kind::dataCorrupted, "order"},
        Mutation{"int out of range", [](Json &j) { j["order"] = 1e12; }, Kind::dataCorrupted, "order"},
        Mutation{"number as text", [](Json &j) { j["score"] = "0.5"; }, Kind::typeMismatch, "score"},
        Mutation{"bad uuid", [](Json &j) { j["id"] = "not-a-uuid"; }, Kind::dataCorrupted, "id"},
        Mutation{"braced uuid", [](Json &j) { j["id"] = "{6f1c2a34-9d3e-4b8a-a1f2-00000000abcd}"; },
                 Kind::dataCorrupted, "id"},
        Mutation{"date as text", [](Json &j) { j["createdAt"] = "2025-01-01"; }, Kind::typeMismatch, "createdAt"},
        Mutation{"list not array", [](Json &j) { j["tags"] = "work"; }, Kind::typeMismatch, "tags"},
        Mutation{"list element wrong", [](Json &j) { j["tags"][1] = 2; }, Kind::typeMismatch, "tags[1]"},
        Mutation{"list element null", [](Json &j) { j["tags"][0] = nullptr; }, Kind::valueNotFound, "tags[0]"},
        Mutation{"nested record key", [](Json &j) { j["attachments"][1].erase("path"); }, Kind::keyNotFound,
                 "attachments[1].path"},
        Mutation{"nested record type", [](Json &j) { j["attachments"][0]["byte_size"] = "12"; },
                 Kind::typeMismatch, "attachments[0].byte_size"},
        Mutation{"nested not object", [](Json &j) { j["cover"] = "c.png"; }, Kind::typeMismatch, "cover"},
        Mutation{"map value wrong", [](Json &j) { j["translations"]["fr"] = 1; }, Kind::typeMismatch,
                 "translations.fr"}),
    [](const ::testing::TestParamInfo<Mutation> &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "lower-case
        // uuid" becomes lower_case_uuid.
        std::string name = info.param.name;
        // The cast in the loop is needed because std::isalnum is undefined for a negative char.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(JsonReaderTest, ErrorSentenceNamesPathAndKind)
{
    Json json = validNote();
    // Index 1 is the second attachment, so the path must count from zero.
    json["attachments"][1].erase("path");
    try {
        Note::fromJson(json, {});
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.sentence(), QStringLiteral("Cannot read \"attachments[1].path\": key not found"));
        // The steps are kept apart, with an index as a step of its own; joining them puts a dot
        // before a name but none before an index.
        EXPECT_EQ(error.codingPath(), (QStringList{QStringLiteral("attachments"), QStringLiteral("[1]"),
                                                   QStringLiteral("path")}));
    }
    // An error raised without a path gets one when an outer reader prefixes its key. With no path
    // at all, the sentence speaks of JSON as a whole.
    const JsonDecodingError mismatch = JsonDecodingError::typeMismatch(QStringLiteral("text")).prefixed(QStringLiteral("title"));
    EXPECT_EQ(mismatch.sentence(), QStringLiteral("Cannot read \"title\": type mismatch (expected text)"));
    EXPECT_EQ(JsonDecodingError::corrupted(QStringLiteral("bad")).sentence(),
              QStringLiteral("Cannot read JSON: corrupted data (bad)"));
}

TEST(JsonReaderTest, NestedReadersKeepThePath)
{
    const Json json = Json::parse(R"({"metadata": {"last_error": {"stage": 3}}})");
    const JsonReader reader(json);
    try {
        // Each nested reader remembers where it came from, so the error names all three steps and
        // not just "stage".
        reader.nested("metadata").nested("last_error").optional<QString>("stage");
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.pathText(), QStringLiteral("metadata.last_error.stage"));
    }
    // An absent object is no error for optionalNested, whereas a reader over something that is not
    // an object throws at once.
    EXPECT_FALSE(reader.optionalNested("absent").has_value());
    const Json array = Json::array();
    // The braces matter: JsonReader(array) as a statement would declare a new variable called
    // array instead of building a reader from the one above.
    EXPECT_THROW(JsonReader{array}, JsonDecodingError);
}

TEST(JsonReaderTest, TolerantAndSkippingReads)
{
    const Json json = Json::parse(R"({"n": "x", "list": [{"path": "a"}, {"nope": 1}, null, {"path": "c"}], "bad": 4})");
    const JsonReader reader(json);
    // A value of the wrong type becomes nullopt instead of an error; the next line shows the same
    // member read with its right type.
    EXPECT_EQ(reader.tolerant<int>("n"), std::nullopt);
    EXPECT_EQ(reader.tolerant<QString>("n"), QStringLiteral("x"));
    EXPECT_EQ(reader.tolerant<QList<Attachment>>("list"), std::nullopt); // one bad element fails the list

    QStringList skipped;
    // Bad elements are passed to the callback and the rest are kept in order. The reported paths
    // use positions in the source list, so the null is list[2] although just one element was kept
    // before it.
    const QList<Attachment> kept = reader.listSkippingInvalid<Attachment>(
        "list", [&](const JsonDecodingError &error) { skipped.append(error.pathText()); });
    EXPECT_EQ(kept, (QList<Attachment>{{QStringLiteral("a"), std::nullopt}, {QStringLiteral("c"), std::nullopt}}));
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("list[1].path"), QStringLiteral("list[2]")}));
    // A missing list counts as empty, but a member that is not a list still throws, as there are
    // no elements to skip.
    EXPECT_TRUE(reader.listSkippingInvalid<Attachment>("missing").isEmpty());
    EXPECT_THROW(reader.listSkippingInvalid<Attachment>("bad"), JsonDecodingError);
}

TEST(JsonReaderTest, DecodeWithAddsThePathToOwnRules)
{
    const Json json = {{"mood", "Calm"}};
    const JsonReader reader(json);
    try {
        // The function throws without knowing its key; decodeWith puts "mood" in front of the
        // error on its way out.
        reader.decodeWith("mood", [](const Json &value) -> int {
            throw JsonDecodingError::corrupted(QString::fromStdString(value.get<std::string>()));
        });
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.pathText(), QStringLiteral("mood"));
        EXPECT_EQ(error.description(), QStringLiteral("Calm"));
    }
    EXPECT_EQ(reader.corrupted("mood", QStringLiteral("x")).pathText(), QStringLiteral("mood"));
}

TEST(JsonWriterTest, KeepsFieldOrderAndOmitsAbsentOptionals)
{
    const Note note = Note::fromJson(validNote(), {});
    const Json written = note.toJson({});
    // Comparing the text and not the values makes member order count.
    EXPECT_EQ(written.dump(), validNote().dump()); // same members, same order, same values
    EXPECT_EQ(Note::fromJson(written, {}).attachments, note.attachments);

    Note bare = note;
    bare.summary.reset();
    bare.cover.reset();
    const Json json = bare.toJson({});
    EXPECT_FALSE(json.contains("summary"));
    EXPECT_FALSE(json.contains("cover"));
    // With members sorted by name, "attachments" would come first.
    EXPECT_EQ(json.begin().key(), "id");

    // setNull writes an explicit null, while setOptional leaves an absent member out.
    const Json withNull = JsonWriter().set("a", 1).setNull("b").set("c", QStringLiteral("z")).take();
    EXPECT_EQ(withNull.dump(), R"({"a":1,"b":null,"c":"z"})");
}

TEST(JsonWriterTest, UuidCaseAndDateFormAreTheCodersChoice)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a34-9d3e-4b8a-a1f2-00000000abcd"));
    const QDateTime date(QDate(2025, 3, 1), QTime(10, 0, 0, 123), Qt::UTC);
    // Without options, ids are written in upper case and dates as numbers.
    const Json upper = JsonWriter().set("id", id).set("at", date).take();
    EXPECT_EQ(upper["id"], "6F1C2A34-9D3E-4B8A-A1F2-00000000ABCD");
    EXPECT_TRUE(upper["at"].is_number());

    // The 123 milliseconds are there to show that this date form keeps the fraction.
    const Json lower = JsonWriter(JsonOptions::withDates(DateStrategy::internetDateTimeWithFraction(), UuidCase::lower))
                           .set("id", id)
                           .set("at", date)
                           .take();
    EXPECT_EQ(lower["id"], "6f1c2a34-9d3e-4b8a-a1f2-00000000abcd");
    EXPECT_EQ(lower["at"], "2025-03-01T10:00:00.123Z");
}

// Widened to double, 0.1f would print as 0.10000000149011612. The list must show 0.1 and still
// read back as the same float.
TEST(JsonWriterTest, FloatsKeepTheirShortestDecimalForm)
{
    const Json list = encodeJsonValue(QList<float>{0.1f, 1.0f, -2.5f});
    EXPECT_EQ(list.dump(), "[0.1,1.0,-2.5]");
    EXPECT_EQ(decodeJsonValue<QList<float>>(list), (QList<float>{0.1f, 1.0f, -2.5f}));
}

enum class Shade { light, dark };

// Returning nullopt marks an unknown text, which the coding reports as corrupted data.
std::optional<Shade> parseShade(QStringView text)
{
    if (text == u"light")
        return Shade::light;
    if (text == u"dark")
        return Shade::dark;
    return std::nullopt;
}

QString shadeText(Shade shade)
{
    return shade == Shade::light ? QStringLiteral("light") : QStringLiteral("dark");
}

} // namespace

// A specialization has to stand in an enclosing namespace of its template, so the unnamed one is
// closed around it. It must also come before the first use of JsonValueCoding<Shade>.
template<>
struct quorvel::JsonValueCoding<Shade> : TextEnumJsonCoding<Shade, parseShade, shadeText>
{
};

namespace {

TEST(JsonValueCodingTest, TextEnumsMatchExactly)
{
    EXPECT_EQ(decodeJsonValue<Shade>(Json("dark")), Shade::dark);
    EXPECT_EQ(encodeJsonValue(Shade::light), Json("light"));
    try {
        // Matching is case-sensitive: "Dark" is text, but not a known one, so it is corrupted
        // data. The number 1 further down is not text at all and is a type mismatch.
        decodeJsonValue<Shade>(Json("Dark"));
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), Kind::dataCorrupted);
    }
    try {
        decodeJsonValue<Shade>(Json(1));
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
    }
}

TEST(JsonValueCodingTest, ParsesJsonTextOrReportsCorruptedData)
{
    EXPECT_EQ(parseJson("{\"a\": [1]}")["a"][0], 1);
    // tryParseJson answers cut-off text with nullopt, where parseJson throws.
    EXPECT_FALSE(tryParseJson("{\"a\":").has_value());
    try {
        parseJson("plain words");
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), Kind::dataCorrupted);
    }
}

TEST(JsonValueCodingTest, SixtyFourBitIntegersSurvive)
{
    // This is 2^53 + 1. Passing through a double would turn it into 9007199254740992.
    const qint64 big = 9007199254740993LL; // not exact as a double
    EXPECT_EQ(decodeJsonValue<qint64>(encodeJsonValue(big)), big);
    // 2^40 is 1099511627776, far above the int limit of 2147483647, and must be refused, not cut
    // down.
    EXPECT_THROW(decodeJsonValue<int>(Json(std::uint64_t(1) << 40)), JsonDecodingError);
    // 9.3e18 lies just above the largest qint64, about 9.22e18. Converting such a double is
    // undefined in C++, so the range has to be checked first.
    EXPECT_THROW(decodeJsonValue<qint64>(Json(9.3e18)), JsonDecodingError);
}

} // namespace
