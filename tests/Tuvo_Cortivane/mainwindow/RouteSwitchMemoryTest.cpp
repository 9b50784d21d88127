#include "RootViewFixture.h"
#include "MainWindowPages.h"
#include "../media/MediaLibraryFakes.h"
#include "../recorder/VoiceCaptureCoordinatorFixture.h"

#include "../notes/NoteViewHost.h"
#include "LiveObjectCensus.h"
#include "QmlHarness.h"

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

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;
using namespace account_rows;

const QString signedInUser = u"2B5A1C9E-0000-4000-8000-0000000000A1"_s;
constexpr int noteCount = 40;
constexpr int mediaCount = 12;
constexpr int dictationCount = 24;

const QByteArray rootHost = R"(
import QtQuick
import QtQuick.Window
import TuvoCortivane
import TuvoCortivane.MainWindow

Window {
    id: window
    width: 1100
    height: 720
    visible: true
    property RootViewState rootState: null
    property MainToolbarState toolbarState: null
    property RecordToolbarButtonState recordState: null
    property QtObject updater: null
    Loader {
        anchors.fill: parent
        active: window.rootState !== null && window.toolbarState !== null && window.recordState !== null
        sourceComponent: RootView {
            rootState: window.rootState
            toolbarState: window.toolbarState
            recordState: window.recordState
            updater: window.updater
        }
    }
}
)";

// What the process holds in memory now, in MiB; -1 when unreadable.
double residentMiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

class NoMeetings final : public MainWindowMeetings
{
public:
    std::optional<CalendarMeetingPreview> imminent() const override { return std::nullopt; }
    QList<CalendarMeetingPreview> upcomingMeetings() const override { return {}; }
    QString timingLabel(const CalendarMeetingPreview &) const override { return {}; }
};

// The main window's whole content offscreen, signed in with notes, media, dictations, tasks and a chat to
// show, as the user switches its pages all day.
class RouteSwitchMemoryTest : public VoiceCaptureCoordinatorTest
{
protected:
    void SetUp() override
    {
        VoiceCaptureCoordinatorTest::SetUp();
        rig.standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
        rig.standard.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
        rig.standard.setBool(FirstRunPromptKeys::recordingLanguageAsked, true);
        shortcuts = std::make_unique<InMemoryShortcutRegistry>(rig.standard);
        focus = std::make_unique<FocusTimerService>(rig.clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; });
        toolbar = std::make_unique<MainToolbarState>(*focus, *shortcuts, meetings);
        record = std::make_unique<RecordToolbarButtonState>(*coordinator, *shortcuts);
        // The Actions page and the dashboard's card list tasks of the user's own.
        taskData.userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000A1"_s);
        for (int n = 1; n <= 40; ++n) {
            JournalTask made;
            made.id = QUuid::fromString(u"00000000-2222-4222-8222-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
            made.title = u"Task %1 of a long day"_s.arg(n);
            made.addedToTodoList = n % 4 != 0;
            made.isCompleted = n % 5 == 0;
            made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()).addSecs(n);
            taskData.tasks << made;
        }
        setAppTaskViews(&taskViews);
        fillAskConversation();
        fillBackend();
        root = rig.makeRoot();
        harness = std::make_unique<QmlHarness>();
        window = loadNoteViewHost(*harness, folder, rootHost);
        ASSERT_NE(window, nullptr);
        window->setProperty("updater", QVariant::fromValue<QObject *>(&updater));
        window->setProperty("toolbarState", QVariant::fromValue(toolbar.get()));
        window->setProperty("recordState", QVariant::fromValue(record.get()));
        window->setProperty("rootState", QVariant::fromValue(root.get()));
        settle();
        rig.signIn();
        settle();
    }

    void TearDown() override
    {
        // The chat store outlives the test: later tests find the all-notes chat empty again.
        AskSessionStore::shared().model(std::nullopt, std::nullopt, {})->clear();
        harness.reset();
        root.reset();
        setAppTaskViews(nullptr);
        ChatsViewState::replaceAppCollaborators(std::nullopt);
        DictationHistoryViewModel::replaceAppCollaborators(std::nullopt);
        MacMediaLibraryViewState::replaceAppCollaborators(std::nullopt);
        MacMediaImageState::replaceAppCollaborators(std::nullopt);
        MacMediaImageState::imageCache().clear();
        VoiceCaptureCoordinatorTest::TearDown();
    }

    // The all-notes Ask chat holds a conversation with cited notes, as a chat kept from earlier does, so its
    // page lays out messages, their markdown and their sources each time it is shown.
    static void fillAskConversation()
    {
        AskDodorViewModel *chat = AskSessionStore::shared().model(std::nullopt, std::nullopt, {});
        QList<ChatMessage> messages;
        QHash<QUuid, QList<DodorChatSource>> sources;
        const QDateTime start(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc());
        for (int n = 1; n <= 12; ++n) {
            ChatMessage message;
            message.id = QUuid::fromString(u"00000000-3333-4333-8333-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
            message.role = n % 2 ? u"user"_s : u"assistant"_s;
            message.content = n % 2 ? u"What did I decide about the launch, part %1?"_s.arg(n)
                                    : u"**Decided** on the *second* week:\n\n- move the launch\n- tell the team\n\n"
                                      "See [the notes](https://example.com/%1)."_s.arg(n);
            message.timestamp = start.addSecs(n * 60);
            if (n % 2 == 0)
                sources.insert(message.id, {DodorChatSource{QUuid::fromString(u"00000000-4444-4444-8444-%1"_s.arg(
                                                                n, 12, 10, QLatin1Char('0'))),
                                                            u"Launch notes %1"_s.arg(n), message.timestamp, u"voice"_s}});
            messages << message;
        }
        chat->restore(messages, sources);
    }

    // The rig's gateway signed in over its backend double, which lists the user's notes and dictations and
    // serves the media cards' pictures; the notes, media and dictation pages are built over it.
    void fillBackend()
    {
        const QDateTime now = rig.clock.now();
        const Json session{{"access_token", "access-route-1"},
                           {"token_type", "bearer"},
                           {"expires_in", 3600},
                           {"expires_at", now.toSecsSinceEpoch() + 24 * 3600},
                           {"refresh_token", "refresh-route-1"},
                           {"user", {{"id", signedInUser.toLower().toStdString()},
                                     {"email", "mara@example.com"},
                                     {"created_at", "2026-01-01T00:00:00Z"}}}};
        rig.backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, session));
        runTask(rig.client.auth().signInWithPassword(u"mara@example.com"_s, u"pw-secret"_s));
        // Reads of a list get its rows a page at a time, as the backend answers them.
        rig.backend.maxRows = 1000;
        Json notes = Json::array();
        for (int n = 1; n <= noteCount; ++n)
            notes.push_back(noteRow(n, now));
        rig.backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, notes));
        Json dictated = Json::array();
        for (int n = 1; n <= dictationCount; ++n)
            dictated.push_back(dictationRow(n, now));
        rig.backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, dictated));
        for (int n = 0; n < 3; ++n)
            rig.backend.on("GET", "/img/" + QByteArray::number(n) + ".png",
                           picture(QColor::fromHsv(n * 110, 160, 220)));

        ChatsViewState::replaceAppCollaborators(ChatsViewModel::Collaborators{
            rig.service, &collaboration, &manualEdits, &rig.notifications, &rig.clock, &uuids, nullptr, &keptNotes});
        DictationHistoryViewModel::replaceAppCollaborators(DictationHistoryViewModel::Collaborators{
            rig.service, dictations, dictationHistory, recentDictations, apps, rig.clock, &keptDictations});
        MacMediaLibraryViewState::replaceAppCollaborators(MacMediaLibraryViewState::Collaborators{
            [this]() -> std::optional<QString> {
                const std::optional<QUuid> user = rig.service.currentUserId();
                return user ? std::optional<QString>(upperText(*user)) : std::nullopt;
            },
            [](MediaLibraryQuery, qint64 offset) -> QCoro::Task<MediaLibraryPage> {
                co_return offset == 0 ? mediaPage(1, mediaCount, false) : MediaLibraryPage{};
            },
            [](QUuid, bool) -> QCoro::Task<MediaPreview> { co_return MediaPreview(); },
            &rig.clock,
            {},
            &keptMedia});
        MacMediaImageState::replaceAppCollaborators(MacMediaImageState::Collaborators{
            [this](QString reference) -> QCoro::Task<QUrl> {
                co_return rig.backend.url().resolved(QUrl(u"/img/%1.png"_s.arg(qHash(reference) % 3)));
            },
            [this] { return rig.service.currentUserId(); },
            rig.backend.url()});
    }

    // Lets the pages' queued work, their deferred deletions and a drawn frame run.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        bool drawn = false;
        const QMetaObject::Connection done =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
        window->update();
        QTest::qWaitFor([&] { return drawn; }, 5000);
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
            root->selectFixed(QString::fromLatin1(route));
            settle();
            const auto atLeast = [](int &most, int now) { most = std::max(most, now); };
            if (qstrcmp(route, "chats") == 0)
                atLeast(noteRowsShown, shown(u"entryRowIcon"_s));
            if (qstrcmp(route, "media") == 0) {
                // Its search has held still long enough: the page loads.
                rig.clock.advance(MacMediaLibraryViewState::searchDebounce);
                settle();
                if (picturesShown == 0)
                    QTest::qWaitFor([] { return MacMediaImageState::imageCache().count() > 0; }, 5000);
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
        root->selectFixed(u"dashboard"_s);
        settle();
    }

    RootViewRig rig;
    NoMeetings meetings;
    ScriptedUpdateChecker updateChecker;
    UpdaterService updater{updateChecker, rig.clock};
    std::unique_ptr<InMemoryShortcutRegistry> shortcuts;
    std::unique_ptr<FocusTimerService> focus;
    std::unique_ptr<MainToolbarState> toolbar;
    std::unique_ptr<RecordToolbarButtonState> record;
    SequentialUuidSource uuids;
    InMemoryTaskDataStore taskData{rig.clock};
    TaskStore taskStore{TaskStore::Collaborators{taskData, rig.clock, uuids, analytics, QTimeZone::utc()}};
    CollaborationService collaboration{rig.service};
    TaskViewServices taskViews{taskStore, collaboration, rig.clock, rig.notifications,
                               [] { return QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000A1"_s); },
                               [] { return std::optional<SharedUserInfo>(); }, QTimeZone::utc()};
    InMemoryEntryDataStore entryData{rig.clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{entryData, rig.clock, uuids}};
    ChatsViewModel::KeptLists keptNotes;
    MediaLibraryViewModel::KeptPages keptMedia;
    QTemporaryDir dictationFolder;
    LocalDictationHistoryStore dictationHistory{dictationFolder.path() + u"/Quorvel"_s, rig.clock};
    DictationService dictations{rig.service};
    RecentDictationsStore recentDictations{{rig.service, dictations, dictationHistory}};
    InMemoryDesktopAppLookup apps;
    DictationHistoryViewModel::KeptRecords keptDictations;
    std::unique_ptr<RootViewState> root;
    std::unique_ptr<QmlHarness> harness;
    QTemporaryDir folder;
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
    const qsizetype observersBefore = NotificationCenter::shared().observerCount() + rig.notifications.observerCount();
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
    EXPECT_LE(NotificationCenter::shared().observerCount() + rig.notifications.observerCount(), observersBefore + 2)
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
