#pragma once

#include "RootViewFixture.h"

#include "ChatsViewModel.h"
#include "DictationHistoryViewModel.h"
#include "media/MediaLibraryViewModel.h"
#include "TaskViewServices.h"
#include "UpdateChecker.h"
#include "UpdaterService.h"

#include "analytics/AnalyticsService.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace quorvel {
class FocusTimerService;
class InMemoryShortcutRegistry;
class MainToolbarState;
class RecordToolbarButtonState;
} // namespace quorvel

namespace quorvel::test {

class QmlHarness;
struct ScriptedReply;

// The rows of a signed-in account as the backend lists them.
namespace account_rows {
inline const QString userId = QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000A1");
// The n-th id of a kind ("5555" notes, "6666" dictations).
QString rowId(const char *kind, int n);
// The user's n-th note, a minute older per step; some failed, some recorded.
nlohmann::ordered_json noteRow(int n, const QDateTime &newest);
nlohmann::ordered_json dictationRow(int n, const QDateTime &newest);
// A plain picture of `colour` as a PNG reply.
ScriptedReply picture(QColor colour);
} // namespace account_rows

// The main window as the app shows it (the app's window around the root view), signed in over the backend
// double to an account of notes, tasks, projects, a dodor, media, dictations and an Ask conversation, so
// each page draws rows of the real shape. Its pages are shown as the sidebar shows them.
class MainWindowPages
{
public:
    // The account the window signs in to: its rows, none at all, or every read of them failing.
    enum class Account { kept, empty, failing };

    // `notes`: how many notes the account lists (the backend answers at most 1,000 rows at a time).
    // `processingSince`: the newest note is a voice note the backend has been transcribing since then and never
    // finishes (no transcript yet).
    explicit MainWindowPages(int notes = 24, Account account = Account::kept,
                             std::optional<QDateTime> processingSince = std::nullopt);
    ~MainWindowPages();
    MainWindowPages(const MainWindowPages &) = delete;
    MainWindowPages &operator=(const MainWindowPages &) = delete;

    // Loads the window into `harness`'s engine and signs in; null when it did not load.
    QQuickWindow *open(QmlHarness &harness);
    // The pages in the order a user meets them: the Dashboard, the notes list, each tab of a note's page and
    // the page of a note whose transcription failed, Actions, a project's page, Ask, the map moving and paused,
    // Media and Dictation. An account without rows has no note or project to open.
    QStringList views() const { return m_views; }
    // Shows `view` and waits until what it loads is drawn.
    void show(const QString &view);

    QQuickItem *item(const QString &name) const;
    RootViewState &root() const { return *m_root; }
    ManualClock &clock() { return rig.clock; }
    // The account's tasks and notes as their stores hold them.
    const InMemoryTaskDataStore &tasks() const { return taskData; }
    const InMemoryEntryDataStore &entries() const { return entryData; }
    const BackendDouble &backend() const { return rig.backend; }
    NotificationCenter &notifications() { return rig.notifications; }
    // Another device deletes the account's `n`-th note (1 the newest); the list is not told.
    void deleteNoteElsewhere(int n);

private:
    void fillBackend();
    void fillAskConversation();
    void settle();
    void waitForStill();
    bool showRoute(const QString &route, const QString &screen);
    bool openNote(int note);

    int m_noteCount;
    // The account's notes as the backend holds them, newest first.
    std::shared_ptr<nlohmann::ordered_json> m_notes = std::make_shared<nlohmann::ordered_json>();
    Account m_account;
    std::optional<QDateTime> m_processingSince;
    RootViewRig rig;
    InMemoryAnalyticsService analytics;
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
                               [] { return std::optional<QUuid>(QUuid::fromString(account_rows::userId)); },
                               [] { return std::optional<SharedUserInfo>(); }, QTimeZone::utc()};
    InMemoryEntryDataStore entryData{rig.clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{entryData, rig.clock, uuids}};
    ChatsViewModel::KeptLists keptNotes;
    MediaLibraryViewModel::KeptPages keptMedia;
    QTemporaryDir dictationFolder;
    LocalDictationHistoryStore dictationHistory{dictationFolder.path() + QStringLiteral("/Quorvel"), rig.clock};
    DictationService dictations{rig.service};
    RecentDictationsStore recentDictations{{rig.service, dictations, dictationHistory}};
    InMemoryDesktopAppLookup apps;
    DictationHistoryViewModel::KeptRecords keptDictations;
    // The projects chips look their colours up in, as the app's list holds them.
    ProjectsViewModel chipProjects{rig.service};
    std::unique_ptr<RootViewState> m_root;
    QTemporaryDir folder;
    QmlHarness *m_harness = nullptr;
    QPointer<QQuickWindow> m_window;
    QStringList m_views;
    // The map's stored motion switch before the window changed it (outer: whether it did).
    std::optional<std::optional<bool>> m_motionBefore;
};

} // namespace quorvel::test
