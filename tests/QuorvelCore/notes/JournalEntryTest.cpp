/*
 * Builds notes from a fixture row or from bare text and checks what is derived from them: the list
 * of raw contents, the JSON form, equality, the summary shown, the shared address and the link's
 * provider. One helper takes a row through JournalEntryDB into a note, the other sets two members
 * and passes the note through JournalEntry::make. Reading errors are checked with expectMutations,
 * which takes a valid document, a table of changes and a reading function. Attachment and link
 * records are also tested on their own, without a note. The tests share no state.
 */
#include "MutationTable.h"
#include "NoteRowFixtures.h"

#include "ManualClock.h"
#include "notes/JournalEntry.h"
#include "notes/JournalEntryDB.h"
#include "sharing/SharedLink.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The clock and the identifier source are new on each call and serve both steps, so identifiers
// made up here do not depend on earlier tests.
JournalEntry fixtureNote()
{
    ManualClock clock;
    SequentialUuidSource uuids;
    return JournalEntry::initFromRow(JournalEntryDB::read(journalEntryRow(), clock, uuids), clock, uuids);
}

// Goes through make so that the list of raw contents is filled. Members that a test sets on the
// returned note afterwards do not pass through make again. The identifier is random, so two plain
// notes are not equal.
JournalEntry plainNote(QString raw)
{
    JournalEntry e;
    e.id = QUuid::createUuid();
    e.rawContent = std::move(raw);
    return JournalEntry::make(e);
}

} // namespace

TEST(JournalEntryTest, InitializerFillsAnEmptyAllRawContentOnly)
{
    EXPECT_EQ(plainNote(QStringLiteral("hi")).allRawContent, QStringList{QStringLiteral("hi")});
    JournalEntry e;
    e.rawContent = QStringLiteral("hi");
    e.allRawContent = QStringList{QStringLiteral("other")};
    // The list stays as given although "hi" is not in it: only an empty list is filled, and
    // nothing is merged.
    EXPECT_EQ(JournalEntry::make(e).allRawContent, QStringList{QStringLiteral("other")});
}

TEST(JournalEntryTest, JsonRoundTripKeepsFieldOrderAndOmitsAbsentValues)
{
    const JournalEntry e = fixtureNote();
    const Json written = e.toJson();
    EXPECT_EQ(keysOf(written).front(), "id");
    EXPECT_EQ(keysOf(written).back(), "updatedAt");
    // Absent optional values are left out of the document, not written as null.
    EXPECT_FALSE(written.contains("liveSummary"));
    EXPECT_FALSE(written.contains("processingStep"));
    // Compares documents, since comparing the notes would look at no more than identifier and
    // update time.
    EXPECT_EQ(JournalEntry::fromJson(written).toJson(), written);
    Json noRaw = written;
    // Reading does not fill the list the way make does, so a note written with an empty list comes
    // back with an empty list even though it has raw content.
    noRaw["allRawContent"] = Json::array();
    EXPECT_TRUE(JournalEntry::fromJson(noRaw).allRawContent.isEmpty());
}

TEST(JournalEntryTest, JsonMutations)
{
    using K = JsonDecodingErrorKind;
    const Json valid = fixtureNote().toJson();
    // A copy of the task list in which the first task lacks a required member. One such task makes
    // the whole note fail; it is not dropped from the list.
    Json badTask = valid["generatedTasks"];
    badTask[0].erase("isRecurring");
    // The flag says whether reading succeeds, and the kind tells the failures apart: a missing
    // required member, null in its place, a wrong JSON type, or a text outside the known values.
    // The title is optional, so null and absence are both accepted, yet a number is still an
    // error.
    expectMutations(valid,
                    {
                        {"missing translations", removeKey("translations"), false, K::keyNotFound},
                        {"missing sharedWithUsers", removeKey("sharedWithUsers"), false, K::keyNotFound},
                        {"missing isSharedWithMe", removeKey("isSharedWithMe"), false, K::keyNotFound},
                        {"null rawContent", setKey("rawContent", nullptr), false, K::valueNotFound},
                        {"title as number", setKey("title", 1), false, K::typeMismatch},
                        {"unknown source type", setKey("sourceType", "Voice"), false, K::dataCorrupted},
                        {"unknown mood", setKey("mood", "grumpy"), false, K::dataCorrupted},
                        {"one bad task", setKey("generatedTasks", badTask), false, K::keyNotFound},
                        {"null title", setKey("title", nullptr), true},
                        {"missing title", removeKey("title"), true},
                        {"extra key", setKey("colour", "red"), true},
                    },
                    [](const Json &json) { return JournalEntry::fromJson(json); });
}

TEST(JournalEntryTest, EqualityIsIdAndUpdateTime)
{
    const JournalEntry a = fixtureNote();
    JournalEntry b = a;
    b.title = QStringLiteral("Other");
    // Code that compares notes to find changes sees an edit only if updatedAt moves with it.
    EXPECT_EQ(a, b);
    b.updatedAt = b.updatedAt.addSecs(1);
    EXPECT_NE(a, b);
}

TEST(JournalEntryTest, DisplaySummaryPrefersThePresentLiveSummary)
{
    JournalEntry e = plainNote(QStringLiteral("x"));
    EXPECT_EQ(e.displaySummary(), std::nullopt);
    e.aiSummary = QStringLiteral("ai");
    EXPECT_EQ(e.displaySummary(), QStringLiteral("ai"));
    // Present but empty. It still wins over "ai", because the choice depends on presence and not
    // on content; only an absent live summary gives way.
    e.liveSummary = QString();
    EXPECT_EQ(e.displaySummary(), QString());
}

TEST(SharedLinkTest, CandidatesInOrder)
{
    struct Case
    {
        const char *name;
        std::optional<QString> sourceURL;
        std::optional<QString> metadataSharedURL;
        QString raw;
        std::optional<QString> metadataSource;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"source url wins", QStringLiteral("https://a.example/x"), std::nullopt,
         QStringLiteral("🔗 **Link:** https://b.example"), std::nullopt, QStringLiteral("https://a.example/x")},
        {"blank source url skipped", QStringLiteral("  "), QStringLiteral(" http://m.example/ "), QString(),
         std::nullopt, QStringLiteral("http://m.example/")},
        {"ftp skipped", QStringLiteral("ftp://a.example"), std::nullopt,
         QStringLiteral("🔗 **Link:** https://b.example/p)."), std::nullopt, QStringLiteral("https://b.example/p")},
        {"balanced parentheses kept", std::nullopt, std::nullopt,
         QStringLiteral("🔗 **Link:** https://w.example/A_(b)"), std::nullopt, QStringLiteral("https://w.example/A_(b)")},
        {"link line needs lower-case scheme", std::nullopt, std::nullopt, QStringLiteral("🔗 **Link:** HTTPS://c.example"),
         std::nullopt, std::nullopt},
        {"first address only for share extension", std::nullopt, std::nullopt,
         QStringLiteral("see (https://d.example/q) now"), QStringLiteral("share_extension"),
         QStringLiteral("https://d.example/q")},
        {"first address ignored otherwise", std::nullopt, std::nullopt, QStringLiteral("see https://d.example/q"),
         QStringLiteral("app"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, QStringLiteral("plain"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        JournalEntry e = plainNote(c.raw);
        e.sourceURL = c.sourceURL;
        e.metadataSharedURL = c.metadataSharedURL;
        e.metadataSource = c.metadataSource;
        const std::optional<QUrl> url = e.sharedURL();
        // A missing address is compared as an absent value, so it cannot be mistaken for an empty
        // one.
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.expected) << c.name;
    }
}

TEST(LinkProviderTest, DetectsFromKindThenHost)
{
    EXPECT_EQ(detectLinkProvider(QStringLiteral("www.TikTok.com"), std::nullopt), LinkProvider::tiktok);
    // For this provider the name may stand anywhere in the host, as it does inside
    // "notyoutubeatall".
    EXPECT_EQ(detectLinkProvider(QStringLiteral("notyoutubeatall.org"), std::nullopt), LinkProvider::youtube);
    // The kind "video" names no provider and there is no host to fall back on, which leaves web.
    EXPECT_EQ(detectLinkProvider(std::nullopt, QStringLiteral("video")), LinkProvider::web);
    EXPECT_EQ(detectLinkProvider(QStringLiteral("example.org"), QStringLiteral("youtube")), LinkProvider::youtube);
    // The one-letter provider needs a stricter match than a search within the text: x.com itself
    // and its subdomains count, but box.com, which also ends in "x.com", does not.
    EXPECT_EQ(detectLinkProvider(QStringLiteral("x.com"), std::nullopt), LinkProvider::x);
    EXPECT_EQ(detectLinkProvider(QStringLiteral("mobile.x.com"), std::nullopt), LinkProvider::x);
    EXPECT_EQ(detectLinkProvider(QStringLiteral("box.com"), std::nullopt), LinkProvider::web);
    EXPECT_EQ(detectLinkProvider(QStringLiteral("instagram.facebook.com"), std::nullopt), LinkProvider::instagram);
    EXPECT_EQ(parseLinkProvider(u"YouTube"), std::nullopt);
    EXPECT_EQ(parseLinkProvider(u"x"), LinkProvider::x);

    JournalEntry e = plainNote(QStringLiteral("plain"));
    e.linkExtraction = LinkExtraction{};
    e.linkExtraction->kind = QStringLiteral("youtube");
    // A known kind is not enough: without a shared address the note has no provider. Once an
    // address is set below, the kind outranks its host, example.org.
    EXPECT_EQ(e.linkProvider(), std::nullopt);
    e.sourceURL = QStringLiteral("https://example.org/v");
    EXPECT_EQ(e.linkProvider(), LinkProvider::youtube);
}

TEST(NoteAttachmentsTest, RecordsReadStrictlyAndWriteInTheirKeyOrder)
{
    EXPECT_EQ(keysOf(EntryImageAttachment{QStringLiteral("p"), std::nullopt}.toJson()),
              std::vector<std::string>{"path"});
    // A null member reads the same as a missing one.
    EXPECT_EQ(EntryImageAttachment::fromJson(Json{{"path", "p"}, {"uploaded_at", nullptr}}).uploadedAt, std::nullopt);
    // Holds each member once, so the round trip below shows that none is lost or renamed.
    const Json document{{"path", "a/b/c.pdf"}, {"name", "C"}, {"mime", "application/pdf"}, {"text_path", "t"},
                        {"byte_size", 10}, {"char_count", 3}, {"added_at", "now"}};
    EXPECT_EQ(EntryDocumentAttachment::fromJson(document).toJson(), document);
    expectMutations(document,
                    {
                        {"no path", removeKey("path"), false, JsonDecodingErrorKind::keyNotFound},
                        {"size as text", setKey("byte_size", "10"), false, JsonDecodingErrorKind::typeMismatch},
                        {"fractional size", setKey("byte_size", 1.5), false},
                        {"null name", setKey("name", nullptr), true},
                    },
                    [](const Json &json) { return EntryDocumentAttachment::fromJson(json); });
    EntryDocumentAttachment attachment{QStringLiteral("a/b/c.pdf")};
    // An empty name falls back to the last part of the path, a/b/c.pdf giving c.pdf. A name of two
    // spaces is kept, as names are not trimmed.
    attachment.name = QString();
    EXPECT_EQ(attachment.displayName(), QStringLiteral("c.pdf"));
    attachment.path = QStringLiteral("c.pdf");
    EXPECT_EQ(attachment.displayName(), QStringLiteral("c.pdf"));
    attachment.name = QStringLiteral("  ");
    EXPECT_EQ(attachment.displayName(), QStringLiteral("  "));
}

TEST(NoteAttachmentsTest, LinkExtractionLabelsAndReasons)
{
    const LinkExtraction empty = LinkExtraction::fromJson(Json::object());
    // With no status the extraction is neither ok nor failed, so a caller must not take one as the
    // opposite of the other.
    EXPECT_FALSE(empty.isOK() || empty.isFailed());
    EXPECT_EQ(empty.kindLabel(), QStringLiteral("content"));
    EXPECT_EQ(empty.failureReason(), QStringLiteral("it may be paywalled or blocking robots"));
    LinkExtraction upper;
    // The status is compared with exact case, so "OK" does not count as ok.
    upper.status = QStringLiteral("OK");
    EXPECT_FALSE(upper.isOK());
    // Builds a failure from its code alone, with no second value, so the text returned depends on
    // the code only.
    auto reason = [](const char *code) {
        LinkExtraction e;
        e.failure = LinkExtraction::Failure{QString::fromLatin1(code), std::nullopt};
        return e.failureReason();
    };
    // A numeric code and its named form are compared with each other, which ties them together
    // without fixing the wording.
    EXPECT_EQ(reason("206"), reason("transcript-unavailable"));
    EXPECT_EQ(reason("402"), QStringLiteral("content service limit reached"));
    EXPECT_EQ(reason("429"), reason("limit-exceeded"));
    // Codes are case-sensitive as well. The capitalised one is unknown and gets the same text as a
    // record without a failure.
    EXPECT_EQ(reason("Timeout"), QStringLiteral("it may be paywalled or blocking robots"));
    const Json full{{"url", "u"}, {"kind", "video"}, {"status", "failed"}, {"failure", {{"code", "story"}}},
                    {"char_count", 5}};
    EXPECT_EQ(LinkExtraction::fromJson(full).toJson(), full);
    // The failure has to be an object; a bare text in its place is an error, not a code.
    EXPECT_THROW(LinkExtraction::fromJson(Json{{"failure", "x"}}), JsonDecodingError);
}
