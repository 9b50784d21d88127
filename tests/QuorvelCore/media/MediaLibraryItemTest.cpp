/*
 * Pins what a media card derives from its note and preview: platform, kind, link, picture, image
 * count and title, plus decoding from JSON and from a database row. The helpers below build notes
 * and previews in memory, and most tests then compare one accessor with a table of cases or a
 * literal. Fallback orders are tested by removing or spoiling the source that won, so that the
 * next one has to show. The tests share no fixture or mutable state and can run in any order.
 */
#include "ManualClock.h"
#include "media/MediaLibraryItem.h"
#include "NoteRowFixtures.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Stored images are numbered from zero, u/img0.jpg, u/img1.jpg and so on, so a test can name the
// exact path it expects back. The id is random on each call, so two notes built here are told
// apart by id even though their text is the same.
JournalEntry noteWith(std::optional<QString> link, int storedImages = 0)
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.rawContent = QStringLiteral("Saved post about bread");
    entry.sourceURL = link;
    for (int i = 0; i < storedImages; ++i)
        entry.imageAttachments.append(EntryImageAttachment{QStringLiteral("u/img%1.jpg").arg(i), std::nullopt});
    return entry;
}

// A braced {} for the link gives an empty optional, not an empty string, so item({}) is a card
// with no link, no stored image and no preview.
MediaLibraryItem item(std::optional<QString> link, int storedImages = 0, std::optional<MediaPreview> preview = {})
{
    return MediaLibraryItem{noteWith(link, storedImages), std::move(preview)};
}

MediaPreview previewOf(const Json &json)
{
    return MediaPreview::fromJson(json);
}

// fromUtf16 reads up to the terminating zero, which lets the tables hold plain u"" literals.
QUrl url(const char16_t *text)
{
    return QUrl(QString::fromUtf16(text));
}

} // namespace

TEST(MediaPlatformTest, HostsDecideThePlatform)
{
    struct Case
    {
        const char16_t *url;
        MediaPlatform platform;
    };
    // The near misses matter most. notyoutube.com and box.com end in the text of a known host
    // (youtube.com, x.com) without being a subdomain of it, so a bare suffix test would fail here.
    // The example.org row has a known host only in its path, and the file address has no host.
    // Subdomains count for facebook.com and x.com, but m.youtu.be stays web.
    const QList<Case> cases{
        {u"https://www.youtube.com/watch?v=abc", MediaPlatform::youtube},
        {u"https://YouTube.com/x", MediaPlatform::youtube},
        {u"https://youtu.be/abc", MediaPlatform::youtube},
        {u"https://m.youtu.be/abc", MediaPlatform::web},
        {u"https://notyoutube.com/", MediaPlatform::web},
        {u"https://www.instagram.com/p/1", MediaPlatform::instagram},
        {u"https://vm.tiktok.com/1", MediaPlatform::tiktok},
        {u"https://mobile.x.com/a", MediaPlatform::x},
        {u"https://box.com/a", MediaPlatform::web},
        {u"https://twitter.com/a", MediaPlatform::x},
        {u"https://m.facebook.com/a", MediaPlatform::facebook},
        {u"https://fb.watch/a", MediaPlatform::facebook},
        {u"https://example.org/youtube.com", MediaPlatform::web},
        {u"file:///tmp/a", MediaPlatform::web},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mediaPlatformFromURL(url(c.url)), c.platform) << QString::fromUtf16(c.url).toStdString();
    EXPECT_EQ(displayName(MediaPlatform::tiktok), QStringLiteral("TikTok"));
    EXPECT_EQ(displayName(MediaPlatform::photos), QStringLiteral("Photos"));
    // Parsing is case-sensitive, unlike the host match above: a capital X gives no platform
    // instead of being folded to x.
    EXPECT_EQ(parseMediaPlatform(u"X"), std::nullopt);
}

TEST(MediaPreviewTest, SafeRemoteAddressesNeedHttpsAHostAndNoUserInfo)
{
    struct Case
    {
        std::optional<QString> text;
        bool accepted;
    };
    const QList<Case> cases{
        {QStringLiteral("https://cdn.example.org/a.jpg"), true},
        {QStringLiteral("HTTPS://cdn.example.org/a.jpg"), true},
        {QStringLiteral("http://cdn.example.org/a.jpg"), false},
        {QStringLiteral("https://user@cdn.example.org/a.jpg"), false},
        {QStringLiteral("https://user:pw@cdn.example.org/a.jpg"), false},
        {QStringLiteral("https:///a.jpg"), false},
        {QStringLiteral("ftp://cdn.example.org/a.jpg"), false},
        {QStringLiteral("not an address"), false},
        {QStringLiteral("/relative/a.jpg"), false},
        {std::nullopt, false},
    };
    // An absent text can't be streamed, so the failure message prints <absent> in its place.
    for (const Case &c : cases)
        EXPECT_EQ(MediaPreview::safeRemoteURL(c.text).has_value(), c.accepted) << c.text.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(MediaPreviewTest, JsonKeepsKeyOrderLeavesAbsentFieldsOutAndFailsOnWrongTypes)
{
    // Carries every field at once, in the order toJson has to write them, so the equality below
    // checks a full round trip and not just the reading side.
    const Json json{{"source_url", "https://x.com/a/status/1"},
                    {"platform", "x"},
                    {"kind", "carousel"},
                    {"title", "Post"},
                    {"author", "@a"},
                    {"status", "ready"},
                    {"thumbnail_url", "https://pbs.example/t.jpg"},
                    {"thumbnail_path", "previews/t.jpg"},
                    {"image_urls", {"https://pbs.example/1.jpg"}},
                    {"duration_seconds", 12.5},
                    {"image_count", 3},
                    {"fetched_at", "2025-01-01T00:00:00Z"}};
    const MediaPreview preview = previewOf(json);
    EXPECT_EQ(preview.kind(), MediaKind::carousel);
    EXPECT_EQ(preview.toJson(), json);
    // An unset field is left out of the object, not written as null; the next check shows that a
    // null on reading counts as absent too.
    EXPECT_EQ(MediaPreview().toJson(), Json::object());
    EXPECT_EQ(previewOf(Json{{"title", nullptr}}), MediaPreview());

    // Each pass spoils one field of a fresh copy, so the exception can only come from that field.
    // Values must not be coerced: "12" is not read as a number, and 2.5 is not cut down to an
    // image count of 2.
    for (const auto &[key, value] : std::vector<std::pair<std::string, Json>>{
             {"duration_seconds", "12"}, {"image_count", 2.5}, {"image_urls", "https://a"}, {"title", 4}}) {
        Json wrong = json;
        wrong[key] = value;
        EXPECT_THROW(previewOf(wrong), JsonDecodingError) << key;
    }
    // An unknown kind is not a decoding error. The preview still decodes and kind() is empty,
    // which lets a card fall back to its link.
    EXPECT_EQ(previewOf(Json{{"kind", "Video"}}).kind(), std::nullopt);
}

TEST(MediaPreviewTest, ImageAddressesThatFailAreDroppedSilently)
{
    // Five strings go in and two addresses come out, still in their original order. A bad address
    // costs only itself, whereas a wrong JSON type fails the whole preview.
    const MediaPreview preview = previewOf(Json{
        {"image_urls", {"https://a.example/1.jpg", "https:///nohost.jpg", "http://a.example/2.jpg", "not a url",
                        "https://a.example/3.jpg"}}});
    EXPECT_EQ(preview.imageURLs(), (QList<QUrl>{url(u"https://a.example/1.jpg"), url(u"https://a.example/3.jpg")}));
}

TEST(MediaLibraryItemTest, KindFollowsThePreviewThenTheLinkThenTheStoredImages)
{
    struct Case
    {
        const char *name;
        std::optional<QString> link;
        int stored;
        std::optional<QString> previewKind;
        MediaKind kind;
    };
    // A usable preview kind decides first. Then the link: YouTube watch pages, Instagram reel or
    // reels paths and TikTok video paths are videos, while an Instagram post or a TikTok profile
    // settles nothing. The stored images decide last: two give a carousel, one an image, none a
    // link.
    const QList<Case> cases{
        {"preview wins over youtube", QStringLiteral("https://www.youtube.com/watch?v=x"), 0, QStringLiteral("image"),
         MediaKind::image},
        {"capitalised preview kind ignored", QStringLiteral("https://www.youtube.com/watch?v=x"), 0,
         QStringLiteral("Video"), MediaKind::video},
        {"instagram reel", QStringLiteral("https://www.instagram.com/reel/abc/"), 0, {}, MediaKind::video},
        {"instagram reels", QStringLiteral("https://www.instagram.com/reels/abc/"), 0, {}, MediaKind::video},
        {"instagram post with two images", QStringLiteral("https://www.instagram.com/p/abc/"), 2, {},
         MediaKind::carousel},
        {"tiktok video", QStringLiteral("https://www.tiktok.com/@me/video/123"), 0, {}, MediaKind::video},
        {"tiktok profile", QStringLiteral("https://www.tiktok.com/@me"), 1, {}, MediaKind::image},
        {"plain web link", QStringLiteral("https://example.org/"), 0, {}, MediaKind::link},
        {"nothing at all", {}, 0, {}, MediaKind::link},
        {"photo", {}, 1, {}, MediaKind::image},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<MediaPreview> preview;
        // Rows without a preview kind get no preview at all. The capitalised "Video" row is the
        // different case of a preview that is present but whose kind can't be used.
        if (c.previewKind)
            preview = MediaPreview{.kindName = c.previewKind};
        EXPECT_EQ(item(c.link, c.stored, preview).kind(), c.kind);
    }
    // Photos is the platform of a note without any link, even when it has no picture either, so
    // the platform alone doesn't tell whether there is media to show.
    EXPECT_EQ(item({}).platform(), MediaPlatform::photos);
    EXPECT_FALSE(item({}).hasMedia());
}

TEST(MediaLibraryItemTest, LinkComesFromTheSharedAddressThenTheFirstWebLinkAttachment)
{
    // The mailto attachment comes first on purpose: it has to be skipped, since only a web address
    // can serve as the card's link.
    JournalEntry entry = noteWith({});
    entry.linkAttachments = {EntryLinkAttachment{QStringLiteral("mailto:a@b.c"), {}, {}},
                             EntryLinkAttachment{QStringLiteral("https://www.tiktok.com/@a/video/1"), {}, {}}};
    MediaLibraryItem fromAttachment{entry, std::nullopt};
    EXPECT_EQ(fromAttachment.linkURL(), url(u"https://www.tiktok.com/@a/video/1"));
    EXPECT_EQ(fromAttachment.platform(), MediaPlatform::tiktok);
    EXPECT_TRUE(fromAttachment.hasMedia());

    // The TikTok attachment is still in place, so getting YouTube proves that the shared address
    // takes precedence.
    entry.sourceURL = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    EXPECT_EQ(MediaLibraryItem({entry, std::nullopt}).platform(), MediaPlatform::youtube);
}

TEST(MediaLibraryItemTest, VideoSiteThumbnailNeedsAnElevenCharacterId)
{
    struct Case
    {
        QString link;
        std::optional<QString> thumbnail;
    };
    // The id is eleven characters long and ends in - and _, so both must be accepted as id
    // characters.
    const QString hq = QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgX-_/hqdefault.jpg");
    // The second row's id has ten characters, and the third has eleven but contains an exclamation
    // mark. Where the path holds an id, as in the shorts and youtu.be rows, it beats a v parameter
    // that would be valid by itself. The vimeo row shows that a good v parameter counts for
    // nothing on another host.
    const QList<Case> cases{
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgX-_"), hq},
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgX-"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgX!_"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/embed?v=dQw4w9WgX-_"), hq},
        {QStringLiteral("https://www.youtube.com/embed/dQw4w9WgX-_"), hq},
        {QStringLiteral("https://m.youtube.com/shorts/dQw4w9WgX-_?v=zzzzzzzzzzz"), hq},
        {QStringLiteral("https://youtu.be/dQw4w9WgX-_?v=zzzzzzzzzzz"), hq},
        {QStringLiteral("https://youtu.be/"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/watch"), std::nullopt},
        {QStringLiteral("https://vimeo.com/watch?v=dQw4w9WgX-_"), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> thumbnail = item(c.link).youTubeThumbnailURL();
        EXPECT_EQ(thumbnail ? std::optional<QString>(thumbnail->toString()) : std::nullopt, c.thumbnail)
            << c.link.toStdString();
    }
}

TEST(MediaLibraryItemTest, ThumbnailTakesTheFirstSourceThatYieldsOne)
{
    // Has all three preview sources filled in. The steps below take them away one by one, giving
    // the order: stored image, preview path, preview thumbnail address, YouTube thumbnail, first
    // preview image.
    const MediaPreview full{.thumbnailURLString = QStringLiteral("https://cdn.example/t.jpg"),
                            .thumbnailPath = QStringLiteral("previews/t.jpg"),
                            .imageURLStrings = QStringList{QStringLiteral("https://cdn.example/1.jpg")}};
    EXPECT_EQ(item({}, 1, full).thumbnailResource(), MediaImageResource::storage(QStringLiteral("u/img0.jpg")));
    EXPECT_EQ(item({}, 0, full).thumbnailResource(), MediaImageResource::storage(QStringLiteral("previews/t.jpg")));

    MediaPreview remote = full;
    // The optional stays engaged but holds a null string, so this covers a path that is present
    // yet blank. It must be passed over, not returned as a storage resource.
    remote.thumbnailPath = QString();
    EXPECT_EQ(item({}, 0, remote).thumbnailResource(), MediaImageResource::remote(url(u"https://cdn.example/t.jpg")));

    // An http address is refused, so the search moves on. With a YouTube link the site's own
    // thumbnail comes next; without one, the first listed image does.
    MediaPreview unsafe = remote;
    unsafe.thumbnailURLString = QStringLiteral("http://cdn.example/t.jpg");
    EXPECT_EQ(item(QStringLiteral("https://youtu.be/dQw4w9WgX-_"), 0, unsafe).thumbnailResource(),
              MediaImageResource::remote(url(u"https://i.ytimg.com/vi/dQw4w9WgX-_/hqdefault.jpg")));
    EXPECT_EQ(item({}, 0, unsafe).thumbnailResource(), MediaImageResource::remote(url(u"https://cdn.example/1.jpg")));
    EXPECT_EQ(item({}).thumbnailResource(), std::nullopt);
}

TEST(MediaLibraryItemTest, ImagesAndCounts)
{
    const MediaPreview threeImages{.imageURLStrings = QStringList{QStringLiteral("https://c.example/1.jpg"),
                                                                  QStringLiteral("https://c.example/2.jpg"),
                                                                  QStringLiteral("https://c.example/3.jpg")}};
    // The link makes this card a video, so it shows its single thumbnail in place of the three
    // listed images. The count still reports three, so imageCount() and the size of
    // imageResources() may differ.
    const MediaLibraryItem video = item(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgX-_"), 0, threeImages);
    EXPECT_EQ(video.imageResources(),
              QList<MediaImageResource>{MediaImageResource::remote(url(u"https://i.ytimg.com/vi/dQw4w9WgX-_/hqdefault.jpg"))});
    EXPECT_EQ(video.imageCount(), 3);

    const MediaLibraryItem post = item(QStringLiteral("https://www.instagram.com/p/x/"), 0, threeImages);
    EXPECT_EQ(post.imageResources().size(), 3);

    // A stated count of 5 stands although only two addresses are listed. With it reset, the two
    // addresses are counted. Four stored images then outweigh a stated 2, and they are also what
    // imageResources() returns.
    MediaPreview counted{.imageURLStrings = QStringList{QStringLiteral("https://c.example/1.jpg"),
                                                        QStringLiteral("https://c.example/2.jpg")},
                         .imageCount = 5};
    EXPECT_EQ(item({}, 0, counted).imageCount(), 5);
    counted.imageCount.reset();
    EXPECT_EQ(item({}, 0, counted).imageCount(), 2);
    counted.imageCount = 2;
    EXPECT_EQ(item({}, 4, counted).imageCount(), 4);
    EXPECT_EQ(item({}, 4, counted).imageResources().size(), 4);
    EXPECT_EQ(item({}, 2).imageCount(), 2);
}

TEST(MediaLibraryItemTest, TitleFallsBackToTheNotesDisplayTitle)
{
    EXPECT_EQ(item({}, 0, MediaPreview{.title = QStringLiteral("  Sourdough tips\n")}).title(),
              QStringLiteral("Sourdough tips"));
    // Comes from a different note with the same text, so the titles can be compared although the
    // ids differ. A preview title of whitespace alone is empty once trimmed and must give this
    // same title.
    const QString noteTitle = item({}).title();
    EXPECT_FALSE(noteTitle.isEmpty());
    EXPECT_EQ(item({}, 0, MediaPreview{.title = QStringLiteral(" \n\t ")}).title(), noteTitle);
}

TEST(MediaLibraryItemTest, RowsDecodeWithOrWithoutAReadablePreview)
{
    // The row decoder takes its time and id sources as arguments, so the test doesn't depend on
    // the system clock or on random ids.
    ManualClock clock;
    SequentialUuidSource uuids;
    Json row = journalEntryRow(1);
    row["metadata"] = Json{{"media_preview", {{"kind", "video"}, {"title", "Clip"}}}};
    MediaLibraryItem decoded = MediaLibraryItem::fromRow(row, clock, uuids);
    ASSERT_TRUE(decoded.preview);
    EXPECT_EQ(decoded.preview->title, QStringLiteral("Clip"));
    EXPECT_EQ(decoded.id(), decoded.entry.id);

    // One badly typed field drops the whole preview, but the note still decodes. The same holds
    // below for metadata without a preview and for metadata that isn't an object.
    row["metadata"]["media_preview"]["duration_seconds"] = "long";
    EXPECT_FALSE(MediaLibraryItem::fromRow(row, clock, uuids).preview);
    row["metadata"] = Json{{"source", "share_extension"}};
    EXPECT_FALSE(MediaLibraryItem::fromRow(row, clock, uuids).preview);
    row["metadata"] = "not an object";
    EXPECT_FALSE(MediaLibraryItem::fromRow(row, clock, uuids).preview);

    // The tolerance ends at the preview: a note without its text is an error for the caller, not a
    // card with gaps.
    row.erase("raw_content");
    EXPECT_THROW(MediaLibraryItem::fromRow(row, clock, uuids), JsonDecodingError);
}

TEST(MediaDetailRetentionTest, KeepsTheOpenNoteNewestFirst)
{
    // The notes differ only in the day of May, so the expected order can be read straight from the
    // numbers.
    auto at = [](int day) {
        JournalEntry entry = noteWith({});
        entry.timestamp = QDateTime(QDate(2025, 5, day), QTime(9, 0), Qt::UTC);
        return entry;
    };
    const JournalEntry newest = at(9), middle = at(5), oldest = at(1);
    const QList<JournalEntry> loaded{newest, oldest};

    // Nothing is kept when no note is open, when the open id is in neither list, or when the open
    // note was loaded again. Only an open note missing from the new list is carried over from the
    // old one, and it goes to its place by time: days 9, 5, 1.
    EXPECT_EQ(MediaDetailRetention::retain(loaded, {middle}, std::nullopt), loaded);
    EXPECT_EQ(MediaDetailRetention::retain(loaded, {middle}, QUuid::createUuid()), loaded);
    EXPECT_EQ(MediaDetailRetention::retain(loaded, {middle}, oldest.id), loaded);
    EXPECT_EQ(MediaDetailRetention::retain(loaded, {middle}, middle.id), (QList<JournalEntry>{newest, middle, oldest}));
}
