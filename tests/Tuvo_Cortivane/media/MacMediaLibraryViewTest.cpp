/*
 * Runs the real QML page in a window and checks what it shows, from the loading and empty states
 * to the grid, the card menu and the detail sheet. SetUp swaps the collaborators for fakes, and
 * load then creates the page and picks up the state object behind it. Tests drive that state or
 * the items themselves, answer the held fetches, and wait for the window to catch up, because the
 * debounce runs on the manual clock while QML and the pictures need real turns of the event loop.
 * Pictures come from a local backend double. TearDown fails a test that caused a QML warning.
 */
#include "MediaLibraryFakes.h"
#include "media/MediaPageReadOn.h"

#include "../notes/NoteViewHost.h"

#include "AppAppearance.h"
#include "MacMediaDetailViewState.h"
#include "MacMediaImageState.h"
#include "MacMediaLibraryViewState.h"
#include "MediaCardListModel.h"
#include "MediaImageCache.h"

#include "EventWait.h"
#include "WindowReadability.h"
#include "ManualClock.h"
#include "backend/BackendDouble.h"

#include "support/UuidText.h"

#include <QtCore/QBuffer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtQml/QQmlError>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// The account is the same one that the user callback in SetUp returns, and the page fills the
// window so that resizing the window resizes the page.
const QByteArray pageHost = R"(
import TuvoCortivane
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1000
    height: 760
    visible: true
    MacMediaLibraryView {
        anchors.fill: parent
        accountId: "USER-A"
    }
}
)";

QByteArray gradientPng(QColor from, QColor to, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    // Painting must be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

test::ScriptedReply png(QByteArray body)
{
    test::ScriptedReply reply;
    reply.body = std::move(body);
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

// One card for each case the tests need, with ids 1 to 5: a video, a carousel of three, a photo
// without a link, a link without pictures, and a post with a long right-to-left title whose
// picture fails to load.
MediaLibraryPage gridPage()
{
    MediaLibraryPage result;
    result.entries = {
        test::mediaItem(1, QStringLiteral("https://www.youtube.com/watch?v=abc"), QStringLiteral("video"), 1,
                        QStringLiteral("How to fold a paper crane in under a minute")),
        test::mediaItem(2, QStringLiteral("https://instagram.com/p/trip"), QStringLiteral("carousel"), 3,
                        QStringLiteral("Weekend in Lisbon")),
        test::mediaItem(3, {}, QStringLiteral("image"), 1, QStringLiteral("Whiteboard after the planning session")),
        test::mediaItem(4, QStringLiteral("https://blog.example.org/post"), QStringLiteral("link"), 0,
                        QStringLiteral("Notes on slow software")),
        test::mediaItem(5, QStringLiteral("https://x.com/someone/status/1"), QStringLiteral("image"), 1,
                        QStringLiteral("مراجعة شاملة لأفضل الممارسات في تصميم واجهات المستخدم الحديثة وتجربة الاستخدام")),
    };
    // The last picture cannot be fetched.
    result.entries[4].preview->imageURLStrings = QStringList{QStringLiteral("https://img.example/missing.png")};
    // Keeps the paging sentinel away, so a test that uses this page sees no further fetch from
    // scrolling.
    result.hasMore = false;
    return result;
}

class MacMediaLibraryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache is shared by all tests in the process; a picture left from an earlier one
        // would appear without being fetched.
        MacMediaImageState::imageCache().clear();
        backend.on("GET", "/img/0.png", png(gradientPng(QColor(0xf4, 0x8f, 0xb1), QColor(0x5c, 0x6b, 0xc0), {900, 700})));
        backend.on("GET", "/img/1.png", png(gradientPng(QColor(0x26, 0xa6, 0x9a), QColor(0xff, 0xee, 0x58), {700, 900})));
        backend.on("GET", "/img/2.png", png(gradientPng(QColor(0xff, 0x70, 0x43), QColor(0x42, 0x42, 0x42), {800, 800})));
        // Must come before load, since the page uses these collaborators once QML creates it.
        MacMediaImageState::replaceAppCollaborators(MacMediaImageState::Collaborators{
            [this](QString reference) -> QCoro::Task<QUrl> {
                const QString path = QUrl(reference).path();
                // No reply is scripted for this path, which makes the picture fail.
                if (path.contains(u"missing"))
                    co_return backend.url().resolved(QUrl(QStringLiteral("/img/missing.png")));
                // Adds up the digits in the path and takes the rest by 3 to choose one of the
                // scripted pictures. For /2/1.png that is 2 + 1 = 3, so 0.png. The three pages of
                // carousel 2 give 2, 0 and 1, so each page has its own picture.
                int digits = 0;
                for (const QChar c : path)
                    digits += std::max(0, c.digitValue());
                co_return backend.url().resolved(QUrl(QStringLiteral("/img/%1.png").arg(digits % 3)));
            },
            [] { return std::optional<QUuid>(QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"))); },
            backend.url()});
        MacMediaLibraryViewState::replaceAppCollaborators(MacMediaLibraryViewState::Collaborators{
            [] { return std::optional<QString>(QStringLiteral("USER-A")); }, fetcher.fetchPage(), fetcher.fetchPreview(),
            &clock, [] { return QList<QPair<QUuid, QString>>{}; }});
        // Connected before load, so warnings from creating the page are caught too.
        QObject::connect(&harness.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &error : list)
                warnings.append(error.toString());
        });
        AppAppearance::shared().setForced(ColorAppearance::light);
    }
    void TearDown() override
    {
        // Appearance and collaborators outlive the fixture, and the collaborators refer to its
        // members, so they are reset before those members are destroyed.
        AppAppearance::shared().setForced(std::nullopt);
        MacMediaImageState::replaceAppCollaborators(std::nullopt);
        MacMediaLibraryViewState::replaceAppCollaborators(std::nullopt);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    }

    // Call this first in a test: window and page are null until it has succeeded. It returns false
    // when the host did not load or the view has no page state.
    bool load()
    {
        window = test::loadNoteViewHost(harness, folder, pageHost);
        if (!window)
            return false;
        page = harness.find(QStringLiteral("mediaLibraryView"))->property("page").value<MacMediaLibraryViewState *>();
        return page != nullptr;
    }

    // Looks the item up again on every call, so tests hold no pointer to a delegate or view that
    // QML may have replaced meanwhile.
    QQuickItem *item(const char *name) const { return test::findVisualItem(window, QString::fromLatin1(name)); }
    bool shows(const char *name) const
    {
        // An item that does not exist counts as not shown. One that does exist must have visible
        // parents too, since isVisible gives the effective state.
        const QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Gives an empty text for an item that does not exist yet, so it can be polled inside
    // waitUntil.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    int picturesShown() const
    {
        int shown = 0;
        // A std::function held by reference, because the lambda has to call itself for the
        // children.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->objectName() == u"mediaPicture" && at->isVisible())
                ++shown;
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return shown;
    }
    void render(const QString &name)
    {
        QCoreApplication::processEvents();
        // Checks that a picture was saved, not what it looks like.
        EXPECT_FALSE(harness.saveGrab(name).isEmpty());
    }

    // The harness comes after the backend, clock and fetcher, so it is destroyed before them and
    // the page it runs does not outlive what it uses.
    test::BackendDouble backend;
    test::ManualClock clock;
    test::FakeMediaFetcher fetcher;
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    MacMediaLibraryViewState *page = nullptr;
    QStringList warnings;
};

TEST_F(MacMediaLibraryViewTest, showsEachStateAndTheGridWithItsBadges)
{
    ASSERT_TRUE(load());
    clock.advance(250ms);
    // The window's activation may have loaded as well; the newest load is the one that counts.
    ASSERT_GE(fetcher.pages.size(), 1);
    // The load has started on the manual clock, but the bindings and the visible items need the
    // event loop, so the test polls.
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaLoading"); }));
    EXPECT_FALSE(item("mediaRefresh")->isEnabled()) << "no refresh while loading";
    render(QStringLiteral("media-loading"));

    fetcher.pages.last()->answer(test::mediaPage(0, 0, false));
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaEmptyState"); }));
    EXPECT_EQ(text("mediaEmptyTitle"), QStringLiteral("A home for what catches your eye"));
    EXPECT_FALSE(shows("mediaClearFilters"));
    render(QStringLiteral("media-empty"));

    page->setSearch(QStringLiteral("origami"));
    clock.advance(250ms);
    fetcher.pages.last()->answer(test::mediaPage(0, 0, false));
    ASSERT_TRUE(test::waitUntil([&] { return text("mediaEmptyTitle") == u"No matching media"; }));
    EXPECT_TRUE(shows("mediaClearFilters"));
    render(QStringLiteral("media-no-match"));

    page->clearFilters();
    clock.advance(250ms);
    // Makes sure that the newest fetch is the one without the search before failing it; failing an
    // older one would not change the page.
    ASSERT_TRUE(fetcher.pages.last()->query.search.isEmpty());
    fetcher.pages.last()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaErrorBlock"); }));
    EXPECT_EQ(text("mediaErrorText"), MediaLibraryViewModel::loadFailedMessage);
    render(QStringLiteral("media-error"));

    page->tryAgain();
    fetcher.pages.last()->answer(gridPage());
    // Three of five: card 4 has no picture at all and the one of card 5 cannot be fetched. The
    // limit is longer because the pictures are really requested and decoded.
    ASSERT_TRUE(test::waitUntil([&] { return picturesShown() == 3; }, 20000)) << picturesShown();
    EXPECT_FALSE(shows("mediaPagingSentinel"));
    render(QStringLiteral("media-grid-light"));
    AppAppearance::shared().setForced(ColorAppearance::dark);
    render(QStringLiteral("media-grid-dark"));
    AppAppearance::shared().setForced(ColorAppearance::light);
}

// What the main window leaves the page at its smallest size and at a large one: the header keeps the search,
// the picker and refresh inside the page, the grid's columns follow its width, and the picker opens inside.
TEST_F(MacMediaLibraryViewTest, thePageFitsANarrowWindowWithItsColumnsAndItsPicker)
{
    ASSERT_TRUE(load());
    clock.advance(250ms);
    ASSERT_GE(fetcher.pages.size(), 1);
    fetcher.pages.last()->answer(gridPage());
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaGrid"); }));
    for (const QSize size : {QSize(640, 550), QSize(1180, 850)}) {
        window->resize(size);
        // Resizing a window takes effect through events, so measuring right away could still see
        // the old size.
        ASSERT_TRUE(test::waitUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
        // Pictures lay the page out at its new size, the header's rows nested in the page's column.
        for (int frame = 0; frame < 3; ++frame)
            (void)harness.grab();
        const std::string where = std::to_string(size.width());
        EXPECT_EQ(test::WindowReadability::unreachable(window->contentItem()), QStringList()) << where;
        for (const char *name : {"mediaSearchField", "mediaProjectPicker", "mediaRefresh"}) {
            // The item's own rectangle is mapped to window coordinates, because its x is relative
            // to a parent nested inside the page.
            const QRectF box = item(name)->mapRectToScene(QRectF(0, 0, item(name)->width(), item(name)->height()));
            EXPECT_LE(box.right(), size.width() + 0.5) << where << ' ' << name;
        }
        QQuickItem *grid = item("mediaGrid");
        const int columns = grid->property("columns").toInt();
        // Half a pixel of room for rounding; beyond that, the columns would be wider than the
        // grid.
        EXPECT_LE(columns * grid->property("cellWidth").toDouble(), grid->width() + 0.5) << where << ": " << columns << " columns";
        EXPECT_EQ(columns, size.width() < 900 ? 3 : 5) << where;
        render(QStringLiteral("media-grid-%1").arg(size.width()));
    }
    // The loop ends at the large size, so the window is made narrow again for the picker.
    window->resize(640, 550);
    ASSERT_TRUE(test::waitUntil([&] { return window->contentItem()->width() == 640; }));
    for (int frame = 0; frame < 3; ++frame)
        (void)harness.grab();
    // A popup is not an item and has no place in the scene itself; its content item is what can be
    // measured.
    QObject *popup = item("mediaProjectPicker")->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(list, nullptr);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    EXPECT_GE(shown.left(), -0.5);
    EXPECT_LE(shown.right(), 640.5) << "the picker opens inside the window: " << shown.left() << " + " << shown.width();
    EXPECT_LE(shown.bottom(), 550.5);
    render(QStringLiteral("media-picker-narrow"));
}

TEST_F(MacMediaLibraryViewTest, theSentinelAsksForTheNextPageOncePerPageWhenScrolledIntoView)
{
    ASSERT_TRUE(load());
    clock.advance(250ms);
    fetcher.pages.last()->answer(test::mediaPage(0, 60, true));
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()->rowCount() == 60 && shows("mediaGrid"); }));
    // Counted here and not fixed at 1, since activating the window may have added a load of its
    // own.
    const qsizetype before = fetcher.pages.size();
    EXPECT_EQ(fetcher.pages.last()->offset, 0) << "the sentinel is far below the first screen";
    auto *grid = item("mediaGrid");
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    ASSERT_TRUE(test::waitUntil([&] { return fetcher.pages.size() == before + 1; }));
    // Each next page is asked from a few cards before the last one shown.
    EXPECT_EQ(fetcher.pages.last()->offset, 60 - MediaPageReadOn::overlap);
    // Scrolls the sentinel out of view and back while the page it asked for is still unanswered.
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    QCoreApplication::processEvents();
    EXPECT_EQ(fetcher.pages.size(), before + 1) << "once per page";
    fetcher.pages.last()->answer(test::mediaPage(60 - MediaPageReadOn::overlap, 60, true));
    // The reply holds items 50 to 109. Ten of them are loaded already, which leaves 110 cards.
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()->rowCount() == 110; }));
    // With a new page in place the sentinel may ask again, this time from 110 - 10 = 100.
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    ASSERT_TRUE(test::waitUntil([&] { return fetcher.pages.size() == before + 2; }));
    EXPECT_EQ(fetcher.pages.last()->offset, 110 - MediaPageReadOn::overlap);
}

TEST_F(MacMediaLibraryViewTest, aCardsContextMenuOffersTheLinkOnlyWhenItHasOne)
{
    ASSERT_TRUE(load());
    clock.advance(250ms);
    fetcher.pages.last()->answer(gridPage());
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()->rowCount() == 5 && shows("mediaGrid"); }));
    QSignalSpy opened(page, &MacMediaLibraryViewState::openEntry);
    // Finds the card by the id in its object name, sends the signal a right click would cause, and
    // waits until the menu is open. It gives false if any of these steps fails.
    const auto openMenuOn = [&](int index) {
        // Under load the grid may make its delegates a few turns after the rows arrive.
        QQuickItem *card = nullptr;
        test::waitUntil([&] {
            card = test::findVisualItem(window, u"mediaCard_"_qs + upperText(test::mediaNoteId(index)));
            return card != nullptr;
        });
        return card && QMetaObject::invokeMethod(card, "contextMenuRequested", Q_ARG(double, 10.0), Q_ARG(double, 10.0))
               && test::waitUntil([&] { return harness.find(QStringLiteral("mediaCardMenu"))->property("opened").toBool(); });
    };
    // Ask this while the menu is open: an item inside a closed popup reads as not visible,
    // whatever its own setting.
    const auto menuEntryShown = [&](const char *name) {
        return harness.find(QString::fromLatin1(name))->property("visible").toBool();
    };

    ASSERT_TRUE(openMenuOn(3)) << "a photo without a link";
    EXPECT_TRUE(menuEntryShown("mediaMenuView"));
    EXPECT_TRUE(menuEntryShown("mediaMenuOpenNote"));
    EXPECT_FALSE(menuEntryShown("mediaMenuOpenOriginal"));
    EXPECT_FALSE(menuEntryShown("mediaMenuShare"));
    render(QStringLiteral("media-card-menu"));
    // Emits the entry's signal directly, which runs its handler without the need to aim a click.
    QMetaObject::invokeMethod(harness.find(QStringLiteral("mediaMenuOpenNote")), "triggered");
    ASSERT_EQ(opened.count(), 1) << "at once, no sheet";
    EXPECT_FALSE(page->sheetOpen());
    EXPECT_EQ(opened.first().first().toString(), upperText(test::mediaNoteId(3)));
    // Puts the first menu away, so that the next wait for opened cannot be satisfied by it.
    harness.find(QStringLiteral("mediaCardMenu"))->setProperty("visible", false);

    ASSERT_TRUE(openMenuOn(4)) << "a link to a web page";
    EXPECT_TRUE(menuEntryShown("mediaMenuOpenOriginal"));
    EXPECT_TRUE(menuEntryShown("mediaMenuShare"));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("mediaMenuView")), "triggered");
    EXPECT_TRUE(page->sheetOpen());
    EXPECT_EQ(page->detail()->title(), QStringLiteral("Notes on slow software"));
}

TEST_F(MacMediaLibraryViewTest, theSheetPagesItsCarouselAndShowsAFailedPreview)
{
    ASSERT_TRUE(load());
    clock.advance(250ms);
    fetcher.pages.last()->answer(gridPage());
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()->rowCount() == 5; }));

    page->select(upperText(test::mediaNoteId(2)));
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaDetailView") && shows("mediaDetailCarousel"); }));
    EXPECT_EQ(text("mediaDetailCounter"), QStringLiteral("1 of 3"));
    EXPECT_EQ(text("mediaDetailOpenLink"), QStringLiteral("Open in Instagram"));
    // Pictures in the grid count in picturesShown as well, so the sheet's own image is also asked
    // whether it has loaded.
    ASSERT_TRUE(test::waitUntil([&] { return picturesShown() >= 1 && item("mediaDetailImage")->property("loadState").value<QObject *>()->property("hasImage").toBool(); }, 20000));
    // Stepping back from the first picture wraps to the last, and the next key wraps forward
    // again.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(text("mediaDetailCounter"), QStringLiteral("3 of 3"));
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(text("mediaDetailCounter"), QStringLiteral("1 of 3"));
    render(QStringLiteral("media-sheet-carousel"));
    QTest::keyClick(window, Qt::Key_Escape);
    // The state closes first and the view follows, so both must be done before another card is
    // selected.
    ASSERT_TRUE(test::waitUntil([&] { return !page->sheetOpen() && !shows("mediaDetailView"); }));

    // Card 5 has a single picture, the one that cannot be fetched: the failure row appears and
    // there is nothing to page through.
    page->select(upperText(test::mediaNoteId(5)));
    ASSERT_TRUE(test::waitUntil([&] { return shows("mediaDetailFailureRow"); }, 20000));
    EXPECT_FALSE(shows("mediaDetailCarousel"));
    AppAppearance::shared().setForced(ColorAppearance::dark);
    render(QStringLiteral("media-sheet-failed-arabic-dark"));
    AppAppearance::shared().setForced(ColorAppearance::light);
    render(QStringLiteral("media-sheet-failed-arabic"));
}

} // namespace
