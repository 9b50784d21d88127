/*
 * Tests the loading of a picture from a resource name to a decoded image or a failure, mostly
 * against an HTTP server double. A view resolves its resource to an address, fetches it, decodes
 * it within a pixel limit and keeps the result in a cache shared by the whole process, keyed by
 * account, resource and size. Since that cache outlives the views, the fixtures empty it around
 * their tests. Loads run on the event loop, so a test waits for a state, or for the server to hold
 * a reply, before its next step. The last test checks the cache's eviction order by itself.
 */
#include "MacMediaImageState.h"
#include "MediaImageCache.h"

#include "EventWait.h"
#include "SignedInGatewayFixture.h"
#include "backend/BackendDouble.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/UuidSource.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace quorvel;

namespace {

// QBuffer writes straight into `bytes`, so nothing has to be flushed before the return. Tests use
// different sizes to tell by the decoded dimensions which picture a view shows.
QByteArray pngOf(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG of a few bytes whose header claims side × side pixels (100,000 would unpack to 40 GB).
QByteArray hugeDeclaredPng(quint32 side)
{
    // Type and data share one array because a PNG chunk's checksum covers both, but not the length
    // in front of them.
    QByteArray ihdr("IHDR");
    auto appendBig = [](QByteArray &to, quint32 value) {
        const quint32 big = qToBigEndian(value);
        to.append(reinterpret_cast<const char *>(&big), 4);
    };
    appendBig(ihdr, side);
    appendBig(ihdr, side);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A chunk's length counts its data alone: two sides of 4 bytes and the 5 bytes after them make
    // 13, without the 4 of the type.
    appendBig(png, 13);
    png.append(ihdr);
    // With a matching checksum the header reads as intact, so the decoder meets the claimed size
    // and not a damaged chunk. No pixel data follows.
    appendBig(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size()))));
    return png;
}

// The status stays at the reply's default; a case that needs another sets it on the result. An
// empty `type` makes the case of an answer that names no type.
test::ScriptedReply imageReply(QByteArray body, QByteArray type = "image/png")
{
    test::ScriptedReply reply;
    reply.body = std::move(body);
    reply.headers = {{"Content-Type", type}};
    return reply;
}

// The cache keys written out in the tests below begin with this id, in lower case and without
// braces, so the two have to change together.
const QUuid firstUser = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid secondUser = QUuid::fromString(QStringLiteral("99999999-2222-3333-4444-555555555555"));

// The collaborators made here capture the fixture itself, so a view must not outlive it; the tests
// keep their views as locals.
class MacMediaImageTest : public ::testing::Test
{
protected:
    // Clearing beforehand matters too: a picture left by a test outside this fixture could turn an
    // expected request into a cache hit.
    void SetUp() override { MacMediaImageState::imageCache().clear(); }
    void TearDown() override { MacMediaImageState::imageCache().clear(); }

    // Storage paths resolve to the double, which stands for the backend on plain http: its origin is the
    // backend's own.
    MacMediaImageState::Collaborators collaborators()
    {
        // `path` is taken by value so that it lives in the coroutine's own frame. Counting the
        // calls lets a test tell a load from a cache hit, which asks for no address.
        return {[this](QString path) -> QCoro::Task<QUrl> {
                    ++resolutions;
                    co_return backend.url().resolved(QUrl(QStringLiteral("/media/") + path));
                },
                [this] { return user; }, backend.url()};
    }

    // Nothing more is needed to start a load: after these setters the tests only run the event
    // loop. The default of 600 is the number at the end of most cache keys below.
    std::unique_ptr<MacMediaImageState> view(const QString &path, int size = 600)
    {
        auto state = std::make_unique<MacMediaImageState>(collaborators());
        state->setResource(MediaImageResource::storage(path));
        state->setMaxPixelSize(size);
        return state;
    }

    // Waits until the view either shows a picture or has failed.
    static bool settled(const MacMediaImageState &state)
    {
        // True says only that the load has ended, not how, so a test still checks which of the two
        // it was. A load that is dropped without a picture or a failure would run into the
        // timeout.
        return test::waitUntil([&] { return state.hasImage() || state.failed(); }, 20000);
    }

    test::BackendDouble backend;
    // Read through the collaborator's lambda when a view asks, so assigning another id here
    // changes the account under views that already exist.
    std::optional<QUuid> user = firstUser;
    int resolutions = 0;
};

// At a limit of 600, 1200 × 800 becomes 600 × 400: the longer side is brought to the limit and the
// other follows in proportion. At 1800 the picture already fits and keeps its size.
TEST_F(MacMediaImageTest, aPngIsDecodedDownscaledCachedAndASecondViewMakesNoRequest)
{
    backend.on("GET", "/media/a.png", imageReply(pngOf({1200, 800})));
    auto first = view(QStringLiteral("a.png"));
    QSignalSpy failures(first.get(), &MacMediaImageState::failure);
    ASSERT_TRUE(settled(*first));
    ASSERT_TRUE(first->hasImage());
    EXPECT_EQ(first->image().size(), QSize(600, 400));
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(MacMediaImageState::imageCache().contains(
        QStringLiteral("11111111-2222-3333-4444-555555555555:storage:a.png:600")));
    const test::RecordedRequest &request = backend.requestsTo("GET", "/media/a.png").constFirst();
    // A picture's address may lead to a host other than the backend, so neither the session's
    // credentials nor the client's own header may go with the request.
    for (const QByteArray name : {"authorization", "apikey", "cookie", "x-client-info"})
        EXPECT_TRUE(request.header(name).isEmpty()) << name.constData() << " travelled with a picture request";

    auto second = view(QStringLiteral("a.png"));
    ASSERT_TRUE(settled(*second));
    EXPECT_TRUE(second->hasImage());
    EXPECT_EQ(backend.requestsTo("GET", "/media/a.png").size(), 1);
    EXPECT_EQ(resolutions, 1) << "a cache hit neither resolves nor fetches";

    // Raising the retry counter after a success is served from the cache.
    second->setRetryID(1);
    // The retry counter is part of the load key but not of the cache key, so the picture kept
    // under the old counter still answers.
    ASSERT_TRUE(test::waitUntil([&] { return second->hasImage(); }, 20000));
    EXPECT_EQ(backend.requestsTo("GET", "/media/a.png").size(), 1);

    // Another pixel size is an entry of its own.
    auto large = view(QStringLiteral("a.png"), 1800);
    ASSERT_TRUE(settled(*large));
    EXPECT_EQ(large->image().size(), QSize(1200, 800)) << "never scaled up";
    EXPECT_EQ(backend.requestsTo("GET", "/media/a.png").size(), 2);
}

TEST_F(MacMediaImageTest, aRefusedAnswerFailsOnceAndCachesNothing)
{
    struct Case
    {
        const char *name;
        test::ScriptedReply reply;
    };
    test::ScriptedReply notFound = imageReply(pngOf({10, 10}));
    notFound.status = 404;
    // The first three cases carry a picture that would decode, so only the status or the type can
    // be the reason for refusal. The last two have a good status and type and must fail on their
    // content.
    const QList<Case> cases = {
        {"404", notFound},
        {"text/html", imageReply(pngOf({10, 10}), "text/html")},
        {"no type", imageReply(pngOf({10, 10}), "")},
        {"garbage", imageReply(QByteArray(4096, 'x'))},
        {"declared 100000 px", imageReply(hugeDeclaredPng(100000))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path and so one cache key; a picture kept by one of them would be
        // served to the next.
        MacMediaImageState::imageCache().clear();
        backend.on("GET", "/media/bad.png", c.reply);
        auto state = view(QStringLiteral("bad.png"));
        QSignalSpy failures(state.get(), &MacMediaImageState::failure);
        ASSERT_TRUE(settled(*state));
        EXPECT_TRUE(state->failed());
        EXPECT_FALSE(state->hasImage());
        EXPECT_EQ(failures.count(), 1);
        EXPECT_EQ(MacMediaImageState::imageCache().count(), 0);
    }
}

TEST_F(MacMediaImageTest, exactlyTwentyMebibytesPassAndOneByteMoreIsStoppedBeforeTheBodyEnds)
{
    QByteArray exact = pngOf({40, 30});
    // The zeros come after the PNG's end, where the decoder has stopped reading, so the body
    // reaches the limit to the byte and still decodes.
    exact.append(QByteArray(MacMediaImageState::maxBodyBytes - exact.size(), '\0'));
    backend.on("GET", "/media/exact.png", imageReply(exact));
    auto accepted = view(QStringLiteral("exact.png"));
    ASSERT_TRUE(settled(*accepted));
    EXPECT_TRUE(accepted->hasImage());

    // Announced one byte too long: refused on the header while most of the body is still to come.
    test::ScriptedReply announced = imageReply(exact + QByteArray(1, '\0'));
    announced.trickle = true;
    backend.on("GET", "/media/announced.png", announced);
    auto tooLong = view(QStringLiteral("announced.png"));
    ASSERT_TRUE(settled(*tooLong));
    EXPECT_TRUE(tooLong->failed());
    // A reply still trickling when the view has failed shows that the refusal did not wait for the
    // whole body.
    EXPECT_GT(backend.tricklingReplyCount(), 0);

    // No length at all: stopped once the bytes received pass the limit, the stream still open.
    test::ScriptedReply streamed = imageReply({});
    streamed.stream = true;
    backend.on("GET", "/media/streamed.png", streamed);
    auto unbounded = view(QStringLiteral("streamed.png"));
    // The chunk can reach the view only once its request has opened the stream, so this wait has
    // to come first.
    ASSERT_TRUE(test::waitUntil([&] { return backend.openStreamCount() == 1; }, 20000));
    backend.sendStreamChunk(exact + QByteArray(1, '\0'));
    ASSERT_TRUE(settled(*unbounded));
    EXPECT_TRUE(unbounded->failed());
    EXPECT_EQ(MacMediaImageState::imageCache().count(), 1) << "only the exact one is kept";
    backend.endStreams();
}

TEST_F(MacMediaImageTest, aSlowAnswerAcrossAnAccountSwitchShowsNothingFailsNothingAndCachesNothing)
{
    test::ScriptedReply slow = imageReply(pngOf({64, 64}));
    slow.hold = true;
    backend.on("GET", "/media/slow.png", slow);
    auto state = view(QStringLiteral("slow.png"));
    QSignalSpy failures(state.get(), &MacMediaImageState::failure);
    // Waiting for the held reply places the account switch between the request and its answer.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 20000));
    // The id changes before the view is told, so whatever it asks during the call already gets the
    // new account.
    user = secondUser;
    state->accountChanged();
    backend.releaseHeldReplies();
    // The decode and the account check run once the answer is in; give them the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return !state->loading(); }, 20000));
    EXPECT_FALSE(state->hasImage());
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(MacMediaImageState::imageCache().count(), 0);
}

TEST_F(MacMediaImageTest, aLoadSupersededByAnotherPictureIsNeitherShownNorCached)
{
    test::ScriptedReply slow = imageReply(pngOf({64, 64}));
    slow.hold = true;
    backend.on("GET", "/media/old.png", slow);
    backend.on("GET", "/media/new.png", imageReply(pngOf({32, 32})));
    auto state = view(QStringLiteral("old.png"));
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 20000));
    state->setResource(MediaImageResource::storage(QStringLiteral("new.png")));
    ASSERT_TRUE(settled(*state));
    backend.releaseHeldReplies();
    // A later load through the same server has its answer by the time an unaborted old one would have.
    backend.on("GET", "/media/after.png", imageReply(pngOf({16, 16})));
    // The temporary view lives to the end of this statement, which covers the whole wait.
    ASSERT_TRUE(settled(*view(QStringLiteral("after.png"))));
    // 32 × 32 is the new picture; the old one would show as 64 × 64.
    EXPECT_EQ(state->image().size(), QSize(32, 32));
    EXPECT_FALSE(MacMediaImageState::imageCache().contains(
        QStringLiteral("11111111-2222-3333-4444-555555555555:storage:old.png:600")));

    // A view that goes away mid-load leaves nothing behind either.
    backend.on("GET", "/media/gone.png", slow);
    auto gone = view(QStringLiteral("gone.png"));
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 20000));
    gone.reset();
    backend.releaseHeldReplies();
    // The size of 300 gives this view a cache key of its own. At 600 the picture loaded above
    // would answer at once, with no trip to the server to wait for.
    ASSERT_TRUE(settled(*view(QStringLiteral("after.png"), 300)));
    EXPECT_FALSE(MacMediaImageState::imageCache().contains(
        QStringLiteral("11111111-2222-3333-4444-555555555555:storage:gone.png:600")));
}

TEST_F(MacMediaImageTest, keysAndRequestsHaveTheirFixedForm)
{
    // Without an account the key starts with "preview" where the user's id would be.
    EXPECT_EQ(MacMediaImageState::cacheKey(std::nullopt, MediaImageResource::remote(QUrl(QStringLiteral("https://i.example/p.jpg"))), 1800),
              QStringLiteral("preview:remote:https://i.example/p.jpg:1800"));
    auto state = std::make_unique<MacMediaImageState>(collaborators());
    // The parts are the resource, the pixel size, the retry counter and the fetch time, which is
    // still empty and leaves the closing colon.
    EXPECT_EQ(state->loadKey(), QStringLiteral("none:600:0:"));
    state->setResource(MediaImageResource::storage(QStringLiteral("u/p.png")));
    state->setRetryID(2);
    state->setFetchedAt(QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_EQ(state->loadKey(), QStringLiteral("storage:u/p.png:600:2:2026-01-02T03:04:05Z"));

    const QNetworkRequest request = MacMediaImageState::imageRequest(QUrl(QStringLiteral("https://i.example/p.jpg")));
    EXPECT_EQ(request.transferTimeout(), 20000);
    // This policy follows redirects but not one from https down to http.
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), int(QNetworkRequest::NoLessSafeRedirectPolicy));
    EXPECT_TRUE(request.rawHeaderList().isEmpty());
}

TEST_F(MacMediaImageTest, plainHttpIsTheBackendsOwnPrivilege)
{
    backend.on("GET", "/media/plain.png", imageReply(pngOf({8, 8})));
    // The same server under another name is another origin: a third party on plain http.
    QUrl elsewhere = backend.url();
    // The port stays the same, so a request sent there could still arrive at the double. The empty
    // request list below therefore shows that the view refused before sending.
    elsewhere.setHost(QStringLiteral("localhost"));
    MacMediaImageState::Collaborators thirdParty = collaborators();
    thirdParty.mediaSource = [elsewhere](QString path) -> QCoro::Task<QUrl> {
        co_return elsewhere.resolved(QUrl(QStringLiteral("/media/") + path));
    };
    MacMediaImageState state(thirdParty);
    state.setResource(MediaImageResource::storage(QStringLiteral("plain.png")));
    ASSERT_TRUE(settled(state));
    EXPECT_TRUE(state.failed());
    EXPECT_TRUE(backend.requestsTo("GET", "/media/plain.png").isEmpty());

    const QUrl origin(QStringLiteral("http://127.0.0.1:54321"));
    // Plain http passes only where host and port both match the origin: port 54322 fails, and so
    // does "localhost", which is compared as a name and not resolved. The scheme's case does not
    // matter, and a matching host does not help ftp.
    const struct
    {
        const char *address;
        bool allowed;
    } addresses[] = {{"https://cdn.example.org/p.jpg", true},       {"http://127.0.0.1:54321/storage/p.jpg", true},
                     {"HTTP://127.0.0.1:54321/p.jpg", true},        {"http://127.0.0.1:54322/p.jpg", false},
                     {"http://localhost:54321/p.jpg", false},       {"http://cdn.example.org/p.jpg", false},
                     {"ftp://127.0.0.1:54321/p.jpg", false},        {"file:///tmp/p.jpg", false}};
    for (const auto &a : addresses)
        EXPECT_EQ(MacMediaImageState::isAllowedAddress(QUrl(QString::fromLatin1(a.address)), origin), a.allowed) << a.address;
    // A backend on https lends no plain address anything.
    EXPECT_FALSE(MacMediaImageState::isAllowedAddress(QUrl(QStringLiteral("http://abc.backend.example/p.jpg")),
                                                      QUrl(QStringLiteral("https://abc.backend.example"))));
}

// The app's own path: a gateway on plain http, its recordings bucket signing the stored picture.
class MacMediaImageOverTheGatewayTest : public quorvel::test::SignedInGatewayTest
{
protected:
    void SetUp() override { MacMediaImageState::imageCache().clear(); }
    void TearDown() override { MacMediaImageState::imageCache().clear(); }

    // `service` belongs to the base class, so it is built before the bucket that uses it and
    // destroyed after it.
    RecordingsBucket bucket{service, UuidSource::system()};
};

TEST_F(MacMediaImageOverTheGatewayTest, aStoredPictureFromAnHttpBackendLoadsAndAnHttpThirdPartyIsRefused)
{
    // On an https backend the rest of the test would say nothing about plain http being allowed.
    ASSERT_EQ(service.config().projectURL.scheme(), QStringLiteral("http"));
    signIn();
    // The signed address comes back relative to the storage root, so "/storage/v1" has to be put
    // in front of it to reach the picture registered below.
    backend.on("POST", "/storage/v1/object/sign/journal-recordings/u1/p.png",
               test::ScriptedReply::json(200, {{"signedURL", "/object/sign/journal-recordings/u1/p.png?token=t1"}}));
    backend.on("GET", "/storage/v1/object/sign/journal-recordings/u1/p.png", imageReply(pngOf({40, 20})));

    const MacMediaImageState::Collaborators app = MacMediaImageState::collaboratorsOver(service, bucket);
    MacMediaImageState stored(app);
    stored.setResource(MediaImageResource::storage(QStringLiteral("u1/p.png")));
    ASSERT_TRUE(test::waitUntil([&] { return stored.hasImage() || stored.failed(); }, 20000));
    EXPECT_TRUE(stored.hasImage());
    EXPECT_EQ(stored.image().size(), QSize(40, 20));

    // A note that kept the backend's own address of the picture reads as that stored picture.
    MacMediaImageState::imageCache().clear();
    QUrl kept = service.config().projectURL;
    kept.setPath(QStringLiteral("/storage/v1/object/public/journal-recordings/u1/p.png"));
    MacMediaImageState byAddress(app);
    byAddress.setResource(MediaImageResource::remote(kept));
    ASSERT_TRUE(test::waitUntil([&] { return byAddress.hasImage() || byAddress.failed(); }, 20000));
    EXPECT_TRUE(byAddress.hasImage());
    // One fetch for each of the two views, both at the signed path: the public address was turned
    // back into its storage path and signed anew. Emptying the cache in between is what makes the
    // second fetch necessary.
    EXPECT_EQ(backend.requestsTo("GET", "/storage/v1/object/sign/journal-recordings/u1/p.png").size(), 2);

    // Another host on plain http is refused before any request.
    QUrl thirdParty = service.config().projectURL;
    thirdParty.setHost(QStringLiteral("localhost"));
    thirdParty.setPath(QStringLiteral("/pictures/p.png"));
    // With an answer ready, a request that did go out would be recorded and could succeed, so the
    // refusal cannot be mistaken for a missing page.
    backend.on("GET", "/pictures/p.png", imageReply(pngOf({8, 8})));
    MacMediaImageState refused(app);
    refused.setResource(MediaImageResource::remote(thirdParty));
    ASSERT_TRUE(test::waitUntil([&] { return refused.hasImage() || refused.failed(); }, 20000));
    EXPECT_TRUE(refused.failed());
    EXPECT_TRUE(backend.requestsTo("GET", "/pictures/p.png").isEmpty());
}

TEST(MediaImageCache, dropsTheLeastRecentlyUsedPastEitherLimit)
{
    // Room for a total cost of 100 and for three pictures, whichever limit is reached first.
    MediaImageCache cache(100, 3);
    const QImage image(1, 1, QImage::Format_ARGB32);
    cache.insert(QStringLiteral("a"), image, 10);
    cache.insert(QStringLiteral("b"), image, 10);
    cache.insert(QStringLiteral("c"), image, 10);
    // Reading "a" makes it the most recently used, which leaves "b" as the oldest when "d" arrives
    // as a fourth.
    ASSERT_TRUE(cache.object(QStringLiteral("a")));
    cache.insert(QStringLiteral("d"), image, 10);
    EXPECT_FALSE(cache.contains(QStringLiteral("b"))) << "count limit drops the least recently used";
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    // The cost would be 30 + 85 = 115; dropping "c" gives 105 and dropping "a" gives 95, which
    // fits. "a" goes before "d" although `contains` was just called on it, so that call does not
    // count as a use.
    cache.insert(QStringLiteral("e"), image, 85);
    EXPECT_EQ(cache.count(), 2) << "the cost limit drops c, then a, and keeps d";
    EXPECT_TRUE(cache.contains(QStringLiteral("d")));
    EXPECT_EQ(cache.totalCost(), 95);
    // At 101 against a limit of 100 it could not fit even in an empty cache.
    cache.insert(QStringLiteral("f"), image, 101);
    EXPECT_FALSE(cache.contains(QStringLiteral("f"))) << "dearer than the whole limit";
}

} // namespace
