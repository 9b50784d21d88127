/*
 * Runs the application's main window over a scripted backend and fakes, so that a test can walk it
 * page by page. Construction seeds the data, scripts the HTTP routes and replaces app-wide
 * collaborators with ones that lead back to this object; open() then loads the QML, signs in and
 * works out which view names the account offers; show() takes such a name, brings its page up and
 * waits until it stops moving. The account kind decides whether rows are there, missing or
 * unreadable. Since process-wide state is replaced, destruction has to undo it once the window is
 * gone.
 */
#include "MainWindowPages.h"

#include "../notes/NoteViewHost.h"
#include "../media/MediaLibraryFakes.h"
#include "DodorAccountBackend.h"
#include "ListServerDouble.h"
#include "EventWait.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "AppProjects.h"
#include "ChatsViewState.h"
#include "FirstRunPromptKeys.h"
#include "FocusTimerService.h"
#include "InMemoryShortcutRegistry.h"
#include "MacMediaImageState.h"
#include "MacMediaLibraryViewState.h"
#include "MainToolbarState.h"
#include "MainWindowMeetings.h"
#include "MediaImageCache.h"
#include "RecordToolbarButtonState.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "ask/AskSessionStore.h"
#include "gateway/SupabaseService.h"
#include "preferences/Preferences.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace account_rows {

using Json = nlohmann::ordered_json;

// `kind` fills the second group, so it must be four hex digits, and `n` the last, padded to
// twelve: rowId("5555", 3) gives 00000000-5555-4000-8000-000000000003. Different kinds keep notes
// and dictations from sharing an id.
QString rowId(const char *kind, int n)
{
    return u"00000000-%1-4000-8000-%2"_s.arg(QString::fromLatin1(kind)).arg(n, 12, 10, QLatin1Char('0'));
}

// A higher `n` is an older note, one minute per step, so rows made in counting order run newest
// first. The remainders decide the kind of note: 3 is voice and completed, 9 is voice and failed,
// 2 is typed and completed.
Json noteRow(int n, const QDateTime &newest)
{
    return {{"id", rowId("5555", n).toStdString()},
            {"user_id", userId.toLower().toStdString()},
            {"title", "Meeting notes " + std::to_string(n)},
            {"timestamp", newest.addSecs(-60 * n).toString(Qt::ISODate).toStdString()},
            {"raw_content", "What we said in meeting " + std::to_string(n) + ", and what comes next."},
            {"processing_status", n % 9 == 0 ? "failed" : "completed"},
            {"source_type", n % 3 == 0 ? "voice" : "text"},
            {"created_at", "2026-12-01T10:00:00+00:00"},
            {"updated_at", "2026-12-01T10:05:00+00:00"}};
}

// Dictations lie 90 seconds apart, again older as `n` grows.
Json dictationRow(int n, const QDateTime &newest)
{
    return {{"id", rowId("6666", n).toStdString()},
            {"cleaned_text", "Dictated reply number " + std::to_string(n) + " to the team."},
            {"raw_text", "dictated reply number " + std::to_string(n)},
            {"app_name", "Mail"},
            {"language", "en"},
            {"created_at", newest.addSecs(-90 * n).toString(Qt::ISODateWithMs).toStdString()}};
}

// The image is encoded in memory: the buffer writes straight into `bytes`, which therefore holds
// the whole PNG once save() returns.
ScriptedReply picture(QColor colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ScriptedReply reply;
    reply.body = bytes;
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

} // namespace account_rows

// Named, not anonymous: the test program is built in unity batches.
namespace main_window_pages {

using Json = nlohmann::ordered_json;
using namespace account_rows;

constexpr int taskCount = 24;
constexpr int mediaCount = 12;
constexpr int dictationCount = 16;

const Project atlas = makeProject(u"Atlas"_s, u"🗺️"_s, "11111111-1111-4111-8111-111111111111");
const Project warehouse = makeProject(u"Northern warehouse"_s, u"🏗️"_s, "22222222-2222-4222-8222-222222222222");

// Stands in for the calendar behind the toolbar: nothing is imminent or upcoming, whatever the
// clock says.
class NoMeetings final : public MainWindowMeetings
{
public:
    std::optional<CalendarMeetingPreview> imminent() const override { return std::nullopt; }
    QList<CalendarMeetingPreview> upcomingMeetings() const override { return {}; }
    QString timingLabel(const CalendarMeetingPreview &) const override { return {}; }
};

// The media library's first page, none, or a read that fails. Parameters by value: the page is read after the caller went.
QCoro::Task<MediaLibraryPage> mediaLibraryPage(MainWindowPages::Account account, qint64 offset)
{
    // This is a coroutine, so the exception is kept in the returned task and comes out where that
    // task is awaited, not at the call.
    if (account == MainWindowPages::Account::failing)
        throw std::runtime_error("the media library could not be read");
    // Only offset 0 has items. A read further on gets an empty page, as does any read for an
    // account without kept data.
    co_return offset == 0 && account == MainWindowPages::Account::kept ? mediaPage(1, mediaCount, false) : MediaLibraryPage{};
}

// A note whose transcription failed (every ninth is).
constexpr int failedNote = 9;
// A recorded note that did not fail: its page has tabs.
constexpr int recordedNote = 3;

// One instance serves the toolbar of each MainWindowPages; it has no state that could pass from
// one test to the next.
NoMeetings &noMeetings()
{
    static NoMeetings meetings;
    return meetings;
}


// isVisible() also takes the ancestors into account, so an item inside a hidden page counts as not
// shown even when its own flag is set.
QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    QQuickItem *found = findVisualItem(root, name);
    return found && found->isVisible() ? found : nullptr;
}

} // namespace main_window_pages


// A note count given for an account that is not kept is dropped, so such an account has no notes
// whatever the caller asks for. The root state is made last, after the data, routes and
// collaborators; no window exists until open().
MainWindowPages::MainWindowPages(int notes, Account account, std::optional<QDateTime> processingSince)
    : m_noteCount(account == Account::kept ? notes : 0)
    , m_account(account)
    , m_processingSince(processingSince)
{
    // The first-run questions are stored as answered or dismissed before the root state and the
    // window are made.
    rig.standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    rig.standard.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
    rig.standard.setBool(FirstRunPromptKeys::recordingLanguageAsked, true);
    shortcuts = std::make_unique<InMemoryShortcutRegistry>(rig.standard);
    // The callback finishes at once and keeps nothing, so whatever the timer reports through it is
    // dropped.
    focus = std::make_unique<FocusTimerService>(rig.clock, [](qint64, QDateTime) -> QCoro::Task<> { co_return; });
    // The toolbar is handed the timer service and the shortcut registry by dereferencing their
    // pointers, so both must be made before it.
    toolbar = std::make_unique<MainToolbarState>(*focus, *shortcuts, main_window_pages::noMeetings());
    record = std::make_unique<RecordToolbarButtonState>();
    taskData.userId = QUuid::fromString(account_rows::userId);
    rig.projects.loadedList = QList<Project>();
    // The project, theme and task fakes are each told to fail here; the server errors set in
    // fillBackend() concern the HTTP routes only.
    rig.projects.failLoads = account == Account::failing;
    rig.themeData.failFetch = account == Account::failing;
    if (account == Account::failing)
        taskData.failNext = std::make_exception_ptr(std::runtime_error("the tasks could not be read"));
    if (account == Account::kept) {
        // Both folders belong to the second project, one with an emoji and one without, so Atlas
        // is the project that has no folders.
        rig.projects.loadedList = QList<Project>{main_window_pages::atlas, main_window_pages::warehouse};
        rig.themeData.stored = {makeFolder(u"Supplier calls"_s, u"📞"_s, "AAAAAAAA-0000-4000-8000-00000000000A", main_window_pages::warehouse.id),
                                makeFolder(u"Site visits"_s, std::nullopt, "AAAAAAAA-0000-4000-8000-00000000000B", main_window_pages::warehouse.id)};
        fillAskConversation();
    }
    for (int n = 1; account == Account::kept && n <= main_window_pages::taskCount; ++n) {
        // The remainders mix the cases: task 1 is on the to-do list with high priority and no
        // project, 4 is off the list, 5 is completed and high, 12 is in Atlas but off the list,
        // and 15 is in Atlas and completed. Of the 24 tasks, 8 belong to Atlas. Changing a divisor
        // changes what the pages show.
        JournalTask made;
        made.id = QUuid::fromString(u"00000000-2222-4222-8222-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        made.title = u"Task %1 of a long day"_s.arg(n);
        made.addedToTodoList = n % 4 != 0;
        made.isCompleted = n % 5 == 0;
        made.projectId = n % 3 == 0 ? std::optional<QUuid>(main_window_pages::atlas.id) : std::nullopt;
        // The first rows a page shows carry each priority's chip (a medium task has none).
        made.priority = n % 4 == 1 ? TaskPriority::high : TaskPriority::low;
        // Tasks get newer as `n` grows, one second per step, the reverse of the notes and
        // dictations.
        made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()).addSecs(n);
        taskData.tasks << made;
        // A project's task shows its project's chip.
        if (made.projectId)
            taskData.contexts.insert(made.id, TaskContext{made.projectId, std::nullopt, std::nullopt});
    }
    // The app-wide pointer now leads to a member of this object, so the destructor must clear it.
    setAppTaskViews(&taskViews);
    fillBackend();
    m_root = rig.makeRoot();
}

MainWindowPages::~MainWindowPages()
{
    // The window goes before what it shows.
    delete m_window.data();
    // processEvents() alone need not deliver deferred deletions, so they are sent by hand. An
    // object still waiting to be deleted would otherwise outlive the collaborators withdrawn
    // below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_motionBefore) {
        // There are two levels of optional. An empty outer one means no map view was shown, and
        // nothing is touched; a set outer with an empty inner one means the key was not stored
        // before, so it is removed; otherwise the earlier value is written back.
        Preferences &stored = SupabaseService::shared().standardPreferences();
        if (*m_motionBefore)
            stored.setBool(DodorMapViewState::motionEnabledKey, **m_motionBefore);
        else
            stored.remove(DodorMapViewState::motionEnabledKey);
    }
    // open() pointed this at the member `chipProjects`, which is about to be destroyed.
    setAppProjects(nullptr);
    // The chat store outlives the window: later windows find the all-notes chat empty again.
    AskSessionStore::shared().model(std::nullopt, std::nullopt, {})->clear();
    // The root state is destroyed while the app-wide task views are still set, and only then are
    // those cleared.
    m_root.reset();
    setAppTaskViews(nullptr);
    // These collaborators hold addresses of members and lambdas that capture `this`; left in
    // place, they would dangle as soon as this object is gone.
    ChatsViewState::replaceAppCollaborators(std::nullopt);
    DictationHistoryViewModel::replaceAppCollaborators(std::nullopt);
    MacMediaLibraryViewState::replaceAppCollaborators(std::nullopt);
    MacMediaImageState::replaceAppCollaborators(std::nullopt);
    // show() takes a filled image cache as the sign that the media page has its pictures. Entries
    // left here would end that wait at once for the next instance.
    MacMediaImageState::imageCache().clear();
}

// The all-notes Ask chat holds a conversation with cited notes, as a chat kept from earlier does.
void MainWindowPages::fillAskConversation()
{
    // The same three arguments pick this chat in the destructor, which clears it; the two calls
    // have to stay alike.
    AskDodorViewModel *chat = AskSessionStore::shared().model(std::nullopt, std::nullopt, {});
    QList<ChatMessage> messages;
    QHash<QUuid, QList<DodorChatSource>> sources;
    const QDateTime start(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc());
    // Odd numbers are questions and even ones answers, so six messages make three exchanges: 1
    // asks, 2 answers, and so on.
    for (int n = 1; n <= 6; ++n) {
        ChatMessage message;
        message.id = QUuid::fromString(u"00000000-3333-4333-8333-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        message.role = n % 2 ? u"user"_s : u"assistant"_s;
        // The answers carry bold, italics, a list and a link, so the chat has formatted text to
        // draw as well as plain text.
        message.content = n % 2 ? u"What did I decide about the launch, round %1?"_s.arg(n)
                                : u"**Decided** on the *second* week:\n\n- move the launch\n- tell the team\n\n"
                                  "See [the notes](https://example.com/%1)."_s.arg(n);
        message.timestamp = start.addSecs(n * 60);
        // Sources are keyed by the answer's message id; questions have no entry in the hash.
        if (n % 2 == 0)
            sources.insert(message.id, {DodorChatSource{QUuid::fromString(u"00000000-4444-4444-8444-%1"_s.arg(
                                                            n, 12, 10, QLatin1Char('0'))),
                                                        u"Launch notes %1"_s.arg(n), message.timestamp, u"voice"_s}});
        messages << message;
    }
    chat->restore(messages, sources);
}

// Takes the note out of the array the scripted route reads from, so the next read lacks it while
// the window is told nothing. A number with no note changes nothing.
void MainWindowPages::deleteNoteElsewhere(int n)
{
    const std::string id = account_rows::rowId("5555", n).toStdString();
    for (auto row = m_notes->begin(); row != m_notes->end(); ++row) {
        if ((*row)["id"] == id) {
            // Erasing invalidates the iterator, so the loop must be left right away.
            m_notes->erase(row);
            return;
        }
    }
}

// Order matters in here: the token route comes before the sign-in that uses it, and the failing
// account's replacement comes after all the routes it has to cover.
void MainWindowPages::fillBackend()
{
    using Json = nlohmann::ordered_json;
    const QDateTime now = rig.clock.now();
    const Json session{{"access_token", "access-pages-1"},
                       {"token_type", "bearer"},
                       {"expires_in", 3600},
                       {"expires_at", now.toSecsSinceEpoch() + 24 * 3600},
                       {"refresh_token", "refresh-pages-1"},
                       {"user", {{"id", account_rows::userId.toLower().toStdString()},
                                 {"email", "mara@example.com"},
                                 {"created_at", "2026-01-01T00:00:00Z"}}}};
    rig.backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, session));
    // Runs the sign-in to its end before going on.
    runTask(rig.client.auth().signInWithPassword(u"mara@example.com"_s, u"pw-secret"_s));
    rig.backend.maxRows = 1000;
    Json notes = Json::array();
    // The note in processing is the newest, however long ago it began.
    const QDateTime newest = m_processingSince ? std::min(now, *m_processingSince) : now;
    // With the clock at 12:00 and processing begun at 11:40, note 2 gets 11:38 and note 3 gets
    // 11:37; note 1 is given 11:40 itself below, so it stays on top.
    for (int n = 1; n <= m_noteCount; ++n)
        notes.push_back(account_rows::noteRow(n, newest));
    if (m_processingSince && !notes.empty()) {
        // The first note becomes the one in processing. With no notes at all, a start time has no
        // effect.
        Json &processing = notes[0];
        const std::string since = m_processingSince->toString(Qt::ISODate).toStdString();
        processing["title"] = nullptr;
        processing["raw_content"] = "\U0001F3A4 Processing voice note...";
        processing["processing_status"] = "processing";
        processing["processing_step"] = "transcribing";
        processing["source_type"] = "voice";
        processing["audio_url"] = account_rows::userId.toLower().toStdString() + "/recordings/processing.m4a";
        processing["timestamp"] = since;
        processing["updated_at"] = since;
    }
    *m_notes = std::move(notes);
    // A read of one note (by its id) gets that note, as an object when asked for one; a page read on after
    // a note gets those after it.
    rig.backend.on("GET", "/rest/v1/journal_entries", [notes = m_notes](const RecordedRequest &request) {
        // The handler keeps hold of the shared array and not a copy of its rows, which is how
        // deleteNoteElsewhere() reaches later replies.
        for (const Json &row : *notes) {
            const QByteArray id = QByteArray::fromStdString(row["id"].get<std::string>());
            if (request.rawQuery.contains("id=eq." + id) || request.rawQuery.contains("id=eq." + id.toUpper())) {
                const bool object = request.header("Accept").contains("vnd.pgrst.object");
                return ScriptedReply::json(200, object ? row : Json::array({row}));
            }
        }
        // Without an `or` condition the request is for the first page and gets the whole list.
        const QString after = QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue(u"or"_s, QUrl::FullyDecoded);
        if (after.isEmpty())
            return ScriptedReply::json(200, *notes);
        // The condition arrives in parentheses, which mid() strips: "(a,b)" is passed on as "a,b".
        // The matching rows keep their newest-first order.
        Json later = Json::array();
        for (const Json &row : *notes)
            if (holdsForConditions(row, after.mid(1, after.size() - 2), false))
                later.push_back(row);
        return ScriptedReply::json(200, later);
    });
    // The projects' own rows, each in the colour its owner gave it.
    Json projectRows = Json::array();
    // The route is scripted for accounts without kept data too: their array stays empty, so the
    // read succeeds with no rows.
    for (const auto &[project, colour] : {std::pair{main_window_pages::atlas, "#34C759"}, std::pair{main_window_pages::warehouse, "#FF9500"}})
        if (m_account == Account::kept)
            projectRows.push_back({{"id", lowerText(project.id).toStdString()},
                                   {"user_id", account_rows::userId.toLower().toStdString()},
                                   {"name", project.name.toStdString()},
                                   {"keywords", Json::array()},
                                   {"color", colour},
                                   {"emoji", project.emoji.toStdString()},
                                   {"is_hidden", false},
                                   {"created_at", "2026-02-01T08:12:45+00:00"},
                                   {"updated_at", "2026-04-18T19:03:07+00:00"}});
    rig.backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, projectRows));
    Json dictated = Json::array();
    for (int n = 1; m_account == Account::kept && n <= main_window_pages::dictationCount; ++n)
        dictated.push_back(account_rows::dictationRow(n, now));
    rig.backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, dictated));
    // Three plain pictures with hues 0, 110 and 220; the image collaborator below picks among
    // exactly these, so the count here and its divisor must agree.
    for (int n = 0; n < 3; ++n)
        rig.backend.on("GET", "/img/" + QByteArray::number(n) + ".png", account_rows::picture(QColor::fromHsv(n * 110, 160, 220)));
    if (m_account == Account::kept)
        dodor_account::serve(rig.backend, dodor_account::Tasks::kitchen);
    else
        dodor_account::serveLarge(rig.backend, 0, 0, 0, 0);
    // The account's profile row, of the table's shape (a window whose profile cannot be read says so).
    rig.backend.on("GET", "/rest/v1/profiles", [](const RecordedRequest &request) {
        const Json profile{{"id", account_rows::userId.toLower().toStdString()},
                           {"email", "mara@example.com"},
                           {"created_at", "2026-01-01T00:00:00+00:00"},
                           {"updated_at", "2026-01-05T09:00:00+00:00"}};
        return ScriptedReply::json(200, request.header("Accept").contains("vnd.pgrst.object") ? profile : Json::array({profile}));
    });
    // A failing account answers every read of its rows with a server error; signing in still works.
    if (m_account == Account::failing) {
        // This covers the routes known at this point, pictures included. A route scripted after
        // this loop would still succeed for a failing account.
        for (const QByteArray &route : rig.backend.routes()) {
            if (route.startsWith("POST /auth/"))
                continue;
            // A route is its method and path joined by a space: "GET /rest/v1/projects" splits at
            // 3 into "GET" and "/rest/v1/projects".
            const qsizetype space = route.indexOf(' ');
            rig.backend.replace(route.left(space), route.mid(space + 1), [](const RecordedRequest &) {
                return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
            });
        }
    }

    ChatsViewState::replaceAppCollaborators(ChatsViewModel::Collaborators{
        rig.service, &collaboration, &manualEdits, &rig.notifications, &rig.clock, &uuids, nullptr, &keptNotes});
    DictationHistoryViewModel::replaceAppCollaborators(DictationHistoryViewModel::Collaborators{
        rig.service, dictations, dictationHistory, recentDictations, apps, rig.clock, &keptDictations});
    MacMediaLibraryViewState::replaceAppCollaborators(MacMediaLibraryViewState::Collaborators{
        [this]() -> std::optional<QString> {
            // The user is looked up at each call, so the answer follows sign-in and is empty while
            // nobody is signed in.
            const std::optional<QUuid> user = rig.service.currentUserId();
            return user ? std::optional<QString>(upperText(*user)) : std::nullopt;
        },
        [account = m_account](MediaLibraryQuery, qint64 offset) { return main_window_pages::mediaLibraryPage(account, offset); },
        [](QUuid, bool) -> QCoro::Task<MediaPreview> { co_return MediaPreview(); },
        &rig.clock,
        {},
        &keptMedia});
    MacMediaImageState::replaceAppCollaborators(MacMediaImageState::Collaborators{
        [this](QString reference) -> QCoro::Task<QUrl> {
            // The remainder is 0, 1 or 2, so any reference lands on a scripted picture, and the
            // same reference gets the same one each time within a run.
            co_return rig.backend.url().resolved(QUrl(u"/img/%1.png"_s.arg(qHash(reference) % 3)));
        },
        [this] { return rig.service.currentUserId(); },
        rig.backend.url()});
}

// Returns null when the window could not be loaded, before the list of views is filled. The
// harness must outlive this object's use of it.
QQuickWindow *MainWindowPages::open(QmlHarness &harness)
{
    m_harness = &harness;
    // The leading line break limits the replacement to a `Window {` that starts a line; an
    // indented one stays as it is.
    m_window = loadNoteViewHost(harness, folder, QByteArray(rootViewHost()).replace("\nWindow {", "\nAppWindow {"));
    if (!m_window)
        return nullptr;
    m_window->setProperty("updater", QVariant::fromValue<QObject *>(&updater));
    m_window->setProperty("toolbarState", QVariant::fromValue(toolbar.get()));
    m_window->setProperty("recordState", QVariant::fromValue(record.get()));
    m_window->setProperty("rootState", QVariant::fromValue(m_root.get()));
    settle();
    rig.signIn();
    settle();
    // The projects are loaded to the end before they are shared app-wide, so nothing reads them
    // half loaded.
    runTask(chipProjects.load());
    setAppProjects(&chipProjects);
    m_views = QStringList{u"dashboard"_s, u"chats"_s};
    // A note's page: one view per tab it offers.
    if (m_account == Account::kept && openNote(main_window_pages::recordedNote)) {
        // Tabs are counted from 0 until a name is missing, so three tabs give note-0, note-1 and
        // note-2. This needs the note page that openNote() has just brought up.
        for (int tab = 0; findVisualItem(m_window->contentItem(), u"noteTab%1"_s.arg(tab)); ++tab)
            m_views << u"note-%1"_s.arg(tab);
        // Its page exists only when the account has at least nine notes.
        m_views << u"failed-note"_s;
    }
    m_views << u"actions"_s;
    if (m_account == Account::kept)
        m_views << u"project"_s;
    m_views << QStringList{u"ask"_s, u"map"_s, u"map-paused"_s, u"media"_s, u"dictation"_s};
    return m_window;
}

// Null before open(), after the window is gone, and for an item that exists but is hidden, so
// callers can poll it in waitUntil().
QQuickItem *MainWindowPages::item(const QString &name) const
{
    return m_window ? main_window_pages::findShown(m_window->contentItem(), name) : nullptr;
}

// Lets the page's queued work, the deferred deletion of the page that was left, and a frame run.
void MainWindowPages::settle()
{
    // Work done in one round may queue more for the next, hence several rounds. The number is
    // fixed and no time is waited, so anything that depends on real time needs waitUntil() as
    // well.
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// True once the screen is visible, false if that takes more than ten seconds. The route and the
// name of its screen are separate, as the map's are.
bool MainWindowPages::showRoute(const QString &route, const QString &screen)
{
    m_root->selectFixed(route);
    settle();
    return waitUntil([&] { return item(screen) != nullptr; }, 10000);
}

// Opens the page of the account's `note`-th note; true once it shows (a recorded note's with its tabs).
bool MainWindowPages::openNote(int note)
{
    if (!showRoute(u"chats"_s, u"chatsView"_s))
        return false;
    QObject *state = item(u"chatsView"_s)->property("viewState").value<QObject *>();
    // A row on screen shows that the notes have been read; only then is one of them selected.
    if (!state || !waitUntil([&] { return item(u"entryRowIcon"_s) != nullptr; }, 10000))
        return false;
    state->setProperty("selectedEntryId", account_rows::rowId("5555", note).toUpper());
    settle();
    // A recorded note's page has tabs (a typed one without a summary has none); a failed one says why.
    const QString shown = note == main_window_pages::failedNote ? u"failureHeadline"_s : u"noteTab0"_s;
    // For any note but the failed one this waits for a tab, so a typed note without a summary
    // would use up the ten seconds and give false.
    return waitUntil([&] { return item(shown) != nullptr; }, 10000);
}

// Expects a name from views(); any other changes no page and only waits for stillness. A wait that
// runs out is not reported.
void MainWindowPages::show(const QString &view)
{
    if (view == u"dashboard")
        showRoute(view, u"dashboardView"_s);
    else if (view == u"chats") {
        showRoute(view, u"chatsView"_s);
        // A note opened earlier stays selected, so the selection is emptied to get the list
        // without a note.
        if (QObject *state = item(u"chatsView"_s)->property("viewState").value<QObject *>())
            state->setProperty("selectedEntryId", QString());
        waitUntil([&] { return item(u"entryRowIcon"_s) != nullptr; }, 10000);
    } else if (view == u"failed-note") {
        openNote(main_window_pages::failedNote);
    } else if (view.startsWith(u"note-")) {
        // A note page that is already up is kept, so going from note-0 to note-1 only changes the
        // tab.
        if (!item(u"noteTab0"_s))
            openNote(main_window_pages::recordedNote);
        // mid(5) drops "note-": "note-2" leaves "2" and finds noteTab2. The click is invoked on
        // the item, with no pointer event.
        if (QQuickItem *tab = item(u"noteTab"_s + view.mid(5)))
            QMetaObject::invokeMethod(tab, "clicked");
    } else if (view == u"actions") {
        showRoute(view, u"actionsView"_s);
        waitUntil([&] { return item(u"taskRowTitle"_s) != nullptr; }, 10000);
    } else if (view == u"project") {
        // A project is chosen by its id, in upper case, and not through a fixed route.
        m_root->selectProject(upperText(main_window_pages::atlas.id));
        settle();
        waitUntil([&] { return item(u"projectDetailView"_s) != nullptr; }, 10000);
    } else if (view == u"ask") {
        showRoute(view, u"askDodorView"_s);
    } else if (view == u"map" || view == u"map-paused") {
        // The map's motion switch is a stored choice: it is given back when the window goes.
        if (!m_motionBefore)
            m_motionBefore = SupabaseService::shared().standardPreferences().boolValue(DodorMapViewState::motionEnabledKey);
        // Only the first reading of the switch is kept, above. Going from "map" to "map-paused"
        // would otherwise record the value set by this function as the one to give back.
        showRoute(u"dodorGraph"_s, u"dodorBoardView"_s);
        waitUntil([&] { return item(u"dodorMapView"_s) != nullptr; }, 10000);
        if (QQuickItem *map = item(u"dodorMapView"_s))
            if (QObject *state = map->property("state").value<QObject *>())
                state->setProperty("motionEnabled", view == u"map");
    } else if (view == u"media") {
        showRoute(view, u"mediaLibraryView"_s);
        // Its search has held still long enough: the page loads, and its cards their pictures.
        rig.clock.advance(MacMediaLibraryViewState::searchDebounce);
        // The debounce runs on the fixture's clock, which moves only when advanced; waiting in
        // real time would not get past it.
        settle();
        waitUntil([] { return MacMediaImageState::imageCache().count() > 0; }, 10000);
    } else if (view == u"dictation") {
        showRoute(view, u"dictationHistoryView"_s);
    }
    settle();
    waitForStill();
}

// What moves in (a page's fade, a tab's underline) has come to rest: no frame for a quarter of a second.
void MainWindowPages::waitForStill()
{
    // Each frame restarts the timer: if the last one comes after 400 ms, the wait ends at about
    // 650 ms. A page that never stops drawing is given up on after five seconds.
    if (!m_window)
        return;
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    // With the window as context, the lambda runs on the window's thread even if the signal comes
    // from a render thread.
    const QMetaObject::Connection counting =
        QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] { sinceFrame.restart(); });
    // Asks for a frame, so that a change not yet drawn is seen before stillness is judged.
    m_window->requestUpdate();
    waitUntil([&] { return sinceFrame.elapsed() >= 250; }, 5000);
    // The lambda refers to the local timer, so a frame after this function returned would write to
    // a variable that no longer exists.
    QObject::disconnect(counting);
}

} // namespace quorvel::test
