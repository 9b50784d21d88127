#include "RootViewFixture.h"
#include "MainWindowPages.h"
#include "../media/MediaLibraryFakes.h"
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "../notes/NoteViewHost.h"
#include "EventWait.h"
#include "LiveObjectCensus.h"
#include "QmlHarness.h"
#include "SceneAtRest.h"

#include "FocusTimerService.h"
#include "InMemoryShortcutRegistry.h"
#include "MainToolbarState.h"
#include "MainWindowMeetings.h"
#include "RecordToolbarButtonState.h"
#include "UpdateChecker.h"
#include "UpdaterService.h"

#include "ChatsViewState.h"
#include "DictationHistoryViewModel.h"
#include "FirstRunPromptKeys.h"
#include "MacMediaImageState.h"
#include "MacMediaLibraryViewState.h"
#include "MediaImageCache.h"
#include "TaskViewServices.h"
#include "ask/AskSessionStore.h"

#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidText.h"

#include "sharing/CollaborationService.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// What the process holds in memory now, in MiB; -1 when unreadable.
double residentMiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// The main window's whole content offscreen, signed in with notes, media, dictations, tasks and a chat to
// show, as the user switches its pages all day.
class RouteSwitchMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = pages.open(*harness);
        ASSERT_NE(window, nullptr);
        settle();
    }

    // Lets the pages' queued work, their deferred deletions and a drawn frame run. A page made a piece at a time
    // between frames (the Dashboard) is whole first: on a busy machine a count taken before holds half of it.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const auto loading = [this] {
            return objectsInScene(window, [](const QObject *object) {
                return object->inherits("QQuickLoader") && object->property("status").toInt() == 2; // Loader.Loading
            });
        };
        EXPECT_TRUE(waitUntil([&] { return loading().isEmpty(); }, 20000))
            << "pages still being made: " << loading().join(u", "_s).toStdString();
        bool drawn = false;
        const QMetaObject::Connection done =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
        window->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawn; }, 5000)) << "the window draws a frame";
        QObject::disconnect(done);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Visible items whose whole name matches `pattern`.
    static int countNamed(QQuickItem *item, const QString &pattern)
    {
        const QRegularExpression name(QRegularExpression::anchoredPattern(pattern));
        std::function<int(QQuickItem *)> count = [&](QQuickItem *at) {
            int found = at->isVisible() && name.match(at->objectName()).hasMatch() ? 1 : 0;
            for (QQuickItem *child : at->childItems())
                found += count(child);
            return found;
        };
        return count(item);
    }

    int shown(const QString &pattern) const { return countNamed(window->contentItem(), pattern); }

    // What a page left for the script engine's collector goes now, so that counts compare.
    void collect()
    {
        harness->engine().collectGarbage();
        settle();
    }

    // Dashboard, Notes, Media, Actions, Ask, the dodor and Dictation, each shown as a click on its row shows it.
    void switchRound()
    {
        for (const char *route : {"dashboard", "chats", "media", "actions", "ask", "dodorGraph", "dictation"}) {
            pages.root().selectFixed(QString::fromLatin1(route));
            settle();
            const auto atLeast = [](int &most, int now) { most = std::max(most, now); };
            if (qstrcmp(route, "chats") == 0)
                atLeast(noteRowsShown, shown(u"entryRowIcon"_s));
            if (qstrcmp(route, "media") == 0) {
                // Its search has held still long enough: the page loads.
                pages.clock().advance(MacMediaLibraryViewState::searchDebounce);
                settle();
                // Judged at the end (picturesShown): a round that waits in vain only shows fewer.
                if (picturesShown == 0)
                    std::ignore = QTest::qWaitFor([] { return MacMediaImageState::imageCache().count() > 0; }, 5000);
                atLeast(mediaCardsShown, shown(u"mediaCardTitle"_s));
                atLeast(picturesShown, int(MacMediaImageState::imageCache().count()));
            }
            if (qstrcmp(route, "actions") == 0)
                atLeast(taskRowsShown, shown(u"taskRowTitle"_s));
            if (qstrcmp(route, "ask") == 0)
                atLeast(askMessagesShown, shown(u"askUserMessage|askAnswer"_s));
            if (qstrcmp(route, "dictation") == 0)
                atLeast(dictationRowsShown, shown(u"dictationRow\\d+Text"_s));
        }
        pages.root().selectFixed(u"dashboard"_s);
        settle();
    }

    // Outlives the pages, which take their window with them first.
    std::unique_ptr<QmlHarness> harness = std::make_unique<QmlHarness>();
    MainWindowPages pages;
    QQuickWindow *window = nullptr;
    int noteRowsShown = 0;
    int mediaCardsShown = 0;
    int picturesShown = 0;
    int taskRowsShown = 0;
    int askMessagesShown = 0;
    int dictationRowsShown = 0;
};

} // namespace

// After the first round, which loads every page's files and fills the shared caches, a round of switches
// with every list holding rows leaves nothing behind: what a page made goes with the page, and the process
// stays within its allocator's spread. The process's growth is printed (over a thousand switches at this rate).
TEST_F(RouteSwitchMemoryTest, switchingPagesAfterTheFirstRoundLeavesNoObjectsBehind)
{
    LiveObjectCensus census;
    switchRound();
    switchRound();
    collect();
    const qsizetype observersBefore = NotificationCenter::shared().observerCount() + pages.notifications().observerCount();
    const QMap<QString, int> before = census.count();
    const int totalBefore = census.total();
    const double residentBefore = residentMiB();
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        switchRound();
        collect();
    }
    EXPECT_GT(noteRowsShown, 5) << "the notes list showed its rows";
    EXPECT_GT(mediaCardsShown, 5) << "the media page showed its cards";
    EXPECT_GT(picturesShown, 0) << "the media cards loaded their pictures";
    EXPECT_GT(dictationRowsShown, 5) << "the dictation page showed its history";
    EXPECT_GT(taskRowsShown, 5) << "the Actions page showed its rows";
    EXPECT_GT(askMessagesShown, 3) << "the Ask page showed its conversation";
    EXPECT_LE(NotificationCenter::shared().observerCount() + pages.notifications().observerCount(), observersBefore + 2)
        << "observers of the notification centres stayed after their pages went";
    const QMap<QString, int> after = census.count();
    // Each network manager keeps up to six connections to the one backend open between requests, more of them
    // on a busy turn: their sockets are bounded by that, not by the switches, so they are counted apart.
    const QStringList connectionClasses{u"QTcpSocket"_s, u"QSslSocket"_s, u"QNativeSocketEngine"_s,
                                        u"QSocketNotifier"_s};
    const auto withoutConnections = [&](QMap<QString, int> counted) {
        for (const QString &name : connectionClasses)
            counted.remove(name);
        return counted;
    };
    // On a busy turn a manager may open its six to the backend at once and keep them a while: at most that many
    // more than before, whatever the number of switches.
    const auto sockets = [](const QMap<QString, int> &counted) {
        return counted.value(u"QTcpSocket"_s) + counted.value(u"QSslSocket"_s);
    };
    const int managers = std::max(1, after.value(u"QNetworkAccessManager"_s));
    EXPECT_LE(sockets(after), sockets(before) + 6 * managers)
        << "open connections beyond what the network managers keep: " << sockets(before) << " before, "
        << sockets(after) << " after, " << managers << " managers";
    int grown = 0;
    const QString classes = LiveObjectCensus::growth(withoutConnections(before), withoutConnections(after), &grown);
    // A few objects may be alive at one count and not the other (a request in flight, a pool's thread);
    // anything that stays per switch adds up to far more over these switches.
    EXPECT_LE(grown, 20) << "live objects that stayed after " << rounds * 8 << " more switches: "
                         << classes.toStdString();
    const double perSwitch = (residentMiB() - residentBefore) / (rounds * 8);
    // Pages or rows kept per switch cost well over a tenth of a MiB each; the allocator's own spread stays below.
    EXPECT_LT(perSwitch, 0.075) << "the process kept growing as pages were switched";
    std::printf("Live objects on the main thread: %d before, %d after %d more switches (grown: %s); the process grew "
                "%.3f MiB a switch (%.0f MiB over 1,000)\n",
                totalBefore, census.total(), rounds * 8, classes.isEmpty() ? "none" : qPrintable(classes), perSwitch,
                perSwitch * 1000);
}

// A page made anew at each visit in many pieces (a year of day squares as items) leaves its geometry in one
// batch the scene graph keeps after another. Every page and each tab of a note's page, their lists holding rows,
// draws in a bounded number of pieces.
TEST_F(RouteSwitchMemoryTest, everyPageDrawsInABoundedNumberOfPieces)
{
    ASSERT_GE(pages.views().size(), 10);
    for (const QString &view : pages.views()) {
        pages.show(view);
        const int pieces = drawnPieces(window->contentItem());
        std::printf("%s: %d pieces\n", qPrintable(view), pieces);
        EXPECT_LE(pieces, maximumDrawnPieces) << view.toStdString();
    }
}
