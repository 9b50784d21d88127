// The probe's frame (mode, report, checks), its start-up entry and the "sync" and "serve" modes.
#include "ClaudeCodeProbe.h"

#include "ClaudeCodeProjectSheetState.h"
#include "claudecode/ClaudeCodeService.h"
#include "claudecode/ClaudeDesktopChat.h"
#include "ProbeFrame.h"
#include "gateway/SupabaseService.h"
#include "idle/UserIdleTime.h"
#include "ClaudeCLI.h"
#include "ClaudeCodeBridge.h"
#include "ClaudeDesktopApp.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
const QString claudeCodeProbeSwitch = u"--probe-claude-code"_s;

// The folder the probe registers under a name and aliases of its own, so that voice requests find it.
const QString ownFolderName = u"tuvo-cortivane"_s;
const QString ownDisplayName = u"Tuvo Cortivane"_s;
const QStringList ownAliases{u"tuvo"_s, u"cortivane"_s, u"notebook"_s, u"desktop app"_s};
} // namespace

// Without the switch there is no mode and no probe; the switch with no value after it means
// "sync".
std::optional<QString> claudeCodeProbeMode(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, claudeCodeProbeSwitch))
        return std::nullopt;
    return launchValue(arguments, claudeCodeProbeSwitch).value_or(u"sync"_s);
}

std::optional<QString> claudeCodeProbeRegisterPath(const QStringList &arguments)
{
    return launchValue(arguments, u"--probe-cc-register"_s);
}

// Refuses the empty name, the two dot folders and anything with a slash or a null character, which
// would end the path early in system calls. "a/b" is refused, "..a" passes.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"."_s && name != u".."_s;
}

// Keeps a reference to the clock, which must outlive the report. The "j" in the template picks the
// locale's own 12 or 24 hour form.
ClaudeCodeProbeReport::ClaudeCodeProbeReport(const Clock &clock, QString folder)
    : m_clock(clock)
    , m_folder(std::move(folder))
    , m_timeOfDay(std::make_unique<DateCoding::CldrDateFormat>(
          DateCoding::CldrDateFormat::fromTemplate(u"jmmss"_s, DateCoding::CldrDateFormat::currentLocaleId())))
{
}

ClaudeCodeProbeReport::~ClaudeCodeProbeReport() = default;

// Empty while no folder is known, which is the case before the first message when none was given.
QString ClaudeCodeProbeReport::path() const
{
    return m_folder.isEmpty() ? QString() : m_folder + u'/' + fileName;
}

// Rewrites the whole report for each message, so a run that is ended from outside still leaves all
// its lines so far. QSaveFile replaces the old file only on commit, so a reader doesn't find half
// a report.
void ClaudeCodeProbeReport::append(const QString &message)
{
    // The folder is settled once, at the first message, and kept from then on even if none was
    // found.
    if (!m_resolved) {
        m_resolved = true;
        if (m_folder.isEmpty())
            m_folder = probeReportFolder();
        // A folder that can't be made shows as a failed write, which is ignored too.
        if (!m_folder.isEmpty())
            QDir().mkpath(m_folder);
    }
    // Lines are kept in memory even when there is no folder to write to.
    m_lines.append(m_timeOfDay->format(m_clock.now()) + u"  "_s + message);
    if (m_folder.isEmpty())
        return;
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write((m_lines.join(u'\n') + u'\n').toUtf8());
    file.commit();
}

void claudeCodeProbeLog(ClaudeCodeProbeReport &report, const QString &message)
{
    report.append(message);
}

// Only ever raises the flag, so one variable can gather several checks: a pass after a failure
// leaves it true.
void claudeCodeProbeCheck(ClaudeCodeProbeReport &report, const QString &check, bool outcome, bool &failed)
{
    claudeCodeProbeLog(report, (outcome ? u"PASS "_s : u"FAIL "_s) + check);
    if (!outcome)
        failed = true;
}

ClaudeCodeProbeContext ClaudeCodeProbeContext::forApp(const QStringList &arguments)
{
    ClaudeCodeProbeContext context;
    context.arguments = arguments;
    context.clock = &Clock::system();
    context.currentUserId = [] { return SupabaseService::shared().currentUserId(); };
    context.bridge = &ClaudeCodeBridge::shared();
    context.service = std::make_shared<ClaudeCodeService>(SupabaseService::shared().client());
    context.cli = &ClaudeCLI::shared();
    context.home = QDir::homePath();
    // Needs the bridge set above. The folder is captured by value, so the reader can run on a
    // worker thread without going back to the bridge.
    context.readDesktopChats = [folder = context.bridge->configFolder()] { return ClaudeDesktopApp(folder).readChats(); };
    context.idleTime = [] { return UserIdleTime::sinceLastInput(); };
    context.desktopAppRunning = [] { return ClaudeDesktopApp::forUser().isRunning(); };
    return context;
}

// The report is built from the moved-in context, so m_context has to be declared before m_report
// in the class.
ClaudeCodeProbe::ClaudeCodeProbe(ClaudeCodeProbeContext context)
    : m_context(std::move(context))
    , m_report(*m_context.clock, m_context.reportFolder)
{
}

ClaudeCodeProbe::~ClaudeCodeProbe() = default;

void ClaudeCodeProbe::log(const QString &message)
{
    claudeCodeProbeLog(m_report, message);
}

void ClaudeCodeProbe::check(const QString &name, bool outcome, bool &failed)
{
    claudeCodeProbeCheck(m_report, name, outcome, failed);
}

// Sends every other mode to the connector, where anything but "serve" runs as a sync.
QCoro::Task<> ClaudeCodeProbe::runClaudeCodeProbe(QString mode)
{
    log(u"probe "_s + mode + u" started"_s);
    if (mode == u"google"_s)
        co_await runGoogleMCPProbe();
    else if (mode == u"import"_s)
        co_await runChatImportProbe();
    else
        co_await runConnector(mode);
}

QCoro::Task<> ClaudeCodeProbe::runConnector(QString mode)
{
    Clock &clock = *m_context.clock;
    std::optional<QUuid> user = m_context.currentUserId();
    // Allows 60 waits of 500 ms, so a sign-in still under way has 30 s to finish.
    for (int sleeps = 0; !user && sleeps < 60; ++sleeps) {
        co_await clock.sleep(500ms);
        user = m_context.currentUserId();
    }
    if (!user) {
        log(u"FAIL not signed in"_s);
        co_return;
    }
    log(u"signed in as "_s + lowerText(*user));

    ClaudeCodeBridge &bridge = *m_context.bridge;
    co_await bridge.refreshInfo();
    const ClaudeCLIInfo &info = bridge.info();
    // Logs whether a token exists, not the token itself.
    log(u"claude: "_s + info.path.value_or(u"not found"_s) + u' ' + info.version.value_or(QString()) + u" signedIn="_s
        + (info.signedIn ? u"true"_s : u"false"_s) + u" token="_s + (info.hasToken ? u"true"_s : u"false"_s));

    // Done before the bridge starts and its projects are reloaded, so that a new folder can
    // already be among them. A failed registration is logged and the mode still runs.
    if (const std::optional<QString> folder = claudeCodeProbeRegisterPath(m_context.arguments))
        co_await registerProject(*folder, *user);

    const bool serve = mode == u"serve"_s;
    bridge.start(serve);
    if (serve) {
        // Serving has no end of its own: a status line goes out every 30 s for as long as the app
        // lives.
        for (;;) {
            co_await clock.sleep(30s);
            log(statusLine());
        }
    }
    // The sync mode gives the started bridge a second, then reloads the projects and waits for
    // that, so logSync reads the refreshed state.
    co_await clock.sleep(1s);
    co_await bridge.reloadProjects();
    co_await logSync();
}

// Takes the folder and the user by value because both are used after waits, when a caller's own
// variables might be gone.
QCoro::Task<> ClaudeCodeProbe::registerProject(QString folder, QUuid user)
{
    QList<CCProject> projects;
    try {
        projects = co_await m_context.service->fetchProjects();
    } catch (...) {
        // Counts as none: the folder is registered as new.
    }
    // Exact text: "/repo/" is not "/repo".
    if (std::any_of(projects.cbegin(), projects.cend(), [&folder](const CCProject &p) { return p.repoPath == folder; })) {
        log(u"already registered: "_s + folder);
        co_return;
    }
    // Built away from the calling thread, as it works from a folder on disk.
    CCProject project = co_await runOffThread([folder] { return ClaudeCodeProjectSheetState::fromRepositoryFolder(folder); });
    // The last part of the path decides: "/src/tuvo-cortivane" gets the fixed name and aliases,
    // and other folders keep what was derived from them.
    if (QFileInfo(folder).fileName() == ownFolderName) {
        project.name = ownDisplayName;
        project.aliases = ownAliases;
    }
    try {
        co_await m_context.service->upsertProject(project, user);
        log(u"registered "_s + project.name + u" at "_s + folder);
    } catch (...) {
        log(u"FAIL register: "_s + failureDescription(std::current_exception()));
    }
}

// Sums the chats over all projects and describes only the first running job. A dash stands for no
// running job, or for a job that has no progress yet.
QString ClaudeCodeProbe::statusLine() const
{
    const ClaudeCodeBridge &bridge = *m_context.bridge;
    int chats = 0;
    for (const int count : bridge.chatCounts())
        chats += count;
    const QList<CCJob> &running = bridge.runningJobs();
    // A job's id, never its task, and only the length of its progress, which can quote the chat: both are
    // the user's and the model's own words.
    QString first = u"-"_s;
    QString progress = u"-"_s;
    if (!running.isEmpty()) {
        first = lowerText(running.first().id);
        const auto text = bridge.runningProgress().constFind(running.first().id);
        if (text != bridge.runningProgress().cend())
            progress = Logger::lengthOf(*text);
    }
    return u"status="_s + bridge.statusLine() + u" projects="_s + QString::number(bridge.projects().size()) + u" chats="_s
           + QString::number(chats) + u" running="_s + QString::number(running.size()) + u" first="_s + first
           + u" progress="_s + progress;
}

QCoro::Task<> ClaudeCodeProbe::logSync()
{
    ClaudeCodeBridge &bridge = *m_context.bridge;
    // A copy, because the list is searched again after the wait for the desktop chats and the
    // bridge may have changed its own by then.
    const QList<CCProject> projects = bridge.projects();
    QStringList named;
    for (const CCProject &project : projects)
        named.append(project.name + u" ["_s + project.repoPath + u']');
    log(u"projects: "_s + named.join(u", "_s));

    const std::function<QList<ClaudeDesktopChat>()> read = m_context.readDesktopChats;
    QList<ClaudeDesktopChat> desktop;
    if (read)
        desktop = co_await runOffThread([read] { return read(); });
    log(u"desktop records parsed: "_s + QString::number(desktop.size()));

    // A hash's order changes from run to run: the lines go by project name, then id.
    struct Pushed
    {
        QString name;
        QString id;
        int chats = 0;
    };
    QList<Pushed> pushed;
    const QHash<QUuid, int> counts = bridge.chatCounts();
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        // Counts can name a project that is not in the list; its id then stands in for the name,
        // so the line is still logged.
        const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                          [&count](const CCProject &p) { return p.id == count.key(); });
        const QString id = upperText(count.key());
        pushed.append({project != projects.cend() ? project->name : id, id, count.value()});
    }
    // Ids are unique here, being the keys of the counts, so two projects with the same name still
    // come out in a fixed order.
    std::sort(pushed.begin(), pushed.end(),
              [](const Pushed &a, const Pushed &b) { return std::tie(a.name, a.id) < std::tie(b.name, b.id); });
    for (const Pushed &line : pushed)
        log(u"pushed "_s + QString::number(line.chats) + u" chats for "_s + line.name);

    QList<CCSession> sessions;
    try {
        // Asks for at most 80 sessions. A failed fetch is logged as 0 chats and does not by itself
        // change the verdict below.
        sessions = co_await m_context.service->fetchSessions(std::nullopt, 80);
    } catch (...) {
        // Counts as none.
    }
    // A sorted map, so the states come out in the same order on each run; a state seen for the
    // first time starts from 0.
    QMap<QString, int> states;
    for (const CCSession &session : sessions)
        states[toString(session.state)] += 1;
    QStringList perState;
    for (auto state = states.cbegin(); state != states.cend(); ++state)
        perState.append(state.key() + u'=' + QString::number(state.value()));
    log(u"in Tuvo: "_s + QString::number(sessions.size()) + u" chats "_s + perState.join(u' '));
    // The session's id stands for its title and question: both are the user's chat text.
    for (const CCSession &session : sessions.mid(0, 8))
        log(graphemePrefix(u"  ["_s + toString(session.state) + u"] "_s + session.sessionId, 220));

    // The verdict rests on the bridge's last error alone; the counts above are for reading.
    if (const std::optional<QString> &error = bridge.lastError())
        log(u"FAIL "_s + *error);
    else
        log(u"PASS sync"_s);
}

// Does nothing without the switch. The probe is created once and not deleted, so the detached run
// can go on using its members after this function returns.
void startClaudeCodeProbeIfRequested(const QStringList &arguments)
{
    const std::optional<QString> mode = claudeCodeProbeMode(arguments);
    if (!mode)
        return;
    // The probe outlives its run: the app is quit by whoever launched it.
    static ClaudeCodeProbe *probe = new ClaudeCodeProbe(ClaudeCodeProbeContext::forApp(arguments));
    fireAndForget(probe->runClaudeCodeProbe(*mode), u"ClaudeCodeProbe"_s);
}

} // namespace quorvel
