/*
 * Carries out one job with the Claude Code command line and turns what happens into a Finish.
 * run() finds the tool and picks a path by the job's mode and kind; the ask, continue and worktree
 * paths prepare a folder and a plan, then hand over to execute(), which starts the process, polls
 * it and sorts out its ending. RunState passes the parsed stream events from the process's line
 * callback to that polling loop. A quit or sign-out sets flags and stops the current process, and
 * the coroutines look at those flags between steps.
 */
#include "ClaudeJobRunner.h"

#include "claudecode/ClaudeChatDigest.h"
#include "claudecode/ClaudeRunReport.h"
#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "GoogleRunEndpoint.h"
#include "ClaudeCLI.h"
#include "ClaudeChatLogs.h"
#include "support/CancellationError.h"
#include "support/Clock.h"
#include "support/TextRules.h"
#include "support/OffThread.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
const QString runnerSavedAsTaskStart = u"Claude Code couldn't start on this computer, so your message is saved as a task."_s;
const QString runnerStoppedEarly = u"It stopped before it finished."_s;

std::optional<QString> runnerCut(const std::optional<QString> &text, qsizetype count)
{
    if (!text)
        return std::nullopt;
    return graphemePrefix(*text, count);
}

// A chat title from the task's first sentence, at most `limit` characters with an ellipsis when cut.
QString runnerTitle(const QString &text, qsizetype limit)
{
    QString sentence = trimmedWhitespaceAndNewlines(text);
    const qsizetype newline = sentence.indexOf(u'\n');
    if (newline >= 0)
        sentence = sentence.left(newline);
    // The text is cut for each ending in turn, so the earliest one wins whatever its kind: "Is it
    // done? Yes. Go" becomes "Is it done? Yes." and then "Is it done?". The mark stays and the
    // space goes. An ending needs that space, so "1.2" isn't split.
    for (const QString &end : {u". "_s, u"? "_s, u"! "_s}) {
        const qsizetype at = sentence.indexOf(end);
        if (at >= 0)
            sentence = sentence.left(at + 1);
    }
    // The title is an argument's value: it never reads as an option.
    while (sentence.startsWith(u'-'))
        sentence.remove(0, 1);
    sentence = trimmedWhitespaceAndNewlines(sentence);
    // A blank task, or one made of dashes alone, has nothing left to use as a title.
    if (sentence.isEmpty())
        return u"Claude Code chat"_s;
    if (graphemeCount(sentence) <= limit)
        return sentence;
    // The ellipsis counts towards the limit: with 60, at most 59 characters are kept and one is
    // added.
    return trimmedWhitespace(graphemePrefix(sentence, limit - 1)) + u"…"_s;
}

// Clears the runner's pointer to its run however execute() leaves.
struct RunnerCurrentRun
{
    ClaudeCLIRun *&slot;
    ~RunnerCurrentRun() { slot = nullptr; }
};

// The folder with links resolved lies in the repository (or is it).
bool runnerInside(const QString &folder, const QString &repository)
{
    // Resolving links first means that a link inside the repository pointing elsewhere counts as
    // outside. canonicalFilePath() is empty for a path that doesn't exist, which gives false
    // below.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalRepository = QFileInfo(repository).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalRepository.isEmpty())
        return false;
    // The added slash keeps a sibling out: "/src/app-old" starts with "/src/app" but not with
    // "/src/app/".
    return canonicalFolder == canonicalRepository || canonicalFolder.startsWith(canonicalRepository + u'/');
}
} // namespace

void ClaudeJobRunner::RunState::apply(const ClaudeStreamEvent &event)
{
    // Events are written here while execute() reads between its waits. The getters take the same
    // lock and return copies, so a reader never holds a reference into state that is changing.
    const std::lock_guard lock(m_lock);
    switch (event.kind) {
    case ClaudeStreamEvent::Kind::started: m_sessionId = event.text; break;
    case ClaudeStreamEvent::Kind::progress: m_progress = event.text; break;
    case ClaudeStreamEvent::Kind::finished:
        m_result = event.result;
        // The finishing event replaces the id from the start only when it carries one, so an id
        // already known isn't lost.
        if (event.result.sessionId)
            m_sessionId = event.result.sessionId;
        break;
    case ClaudeStreamEvent::Kind::other: break;
    }
}

std::optional<QString> ClaudeJobRunner::RunState::progress() const
{
    const std::lock_guard lock(m_lock);
    return m_progress;
}

std::optional<QString> ClaudeJobRunner::RunState::sessionId() const
{
    const std::lock_guard lock(m_lock);
    return m_sessionId;
}

std::optional<ClaudeRunResult> ClaudeJobRunner::RunState::result() const
{
    const std::lock_guard lock(m_lock);
    return m_result;
}

ClaudeJobRunner::ClaudeJobRunner(Fields fields, Places places)
    : m_fields(std::move(fields))
    , m_places(std::move(places))
    , m_cliLifetime(m_places.cli ? m_places.cli->lifetime() : std::weak_ptr<const void>())
{
}

// Throws CancellationError when the CLI object is gone. A runner built without one gets an empty
// weak_ptr, which also counts as expired, so the null pointer is never dereferenced.
ClaudeCLI &ClaudeJobRunner::cli() const
{
    if (m_cliLifetime.expired())
        throw CancellationError();
    return *m_places.cli;
}

void ClaudeJobRunner::interruptForExit()
{
    // The flag is set before the stop, so that execute() finds it when its loop ends and reports
    // an interruption instead of a failed run. With no process running, the flag alone ends the
    // job at the next quitting() check.
    m_exiting = true;
    if (m_current)
        m_current->stop();
}

bool ClaudeJobRunner::quitting() const
{
    // m_exiting is tested first, so after an interrupt the answer doesn't depend on cli(), which
    // can throw.
    return m_exiting || cli().isQuitting();
}

void ClaudeJobRunner::interruptForSignOut()
{
    // Set before the interrupt, so the Finish gets the sign-out wording and not the quit wording.
    m_bySignOut = true;
    interruptForExit();
}

ClaudeJobRunner::Finish ClaudeJobRunner::interruptedByQuit(const CCJob &job, bool hadProgress, bool bySignOut)
{
    Finish finish = Finish::init(job.id, u"failed"_s);
    finish.error = bySignOut ? signedOutWhileRunning : quitWhileRunning;
    if (job.mode == u"chat"_s) {
        // A chat message with no progress seen is treated as never having reached the chat, so it
        // is saved as a task. Once there was progress it isn't saved, and only the spoken text
        // tells of the interruption.
        if (!hadProgress) {
            finish.error = bySignOut ? signedOutBeforeChat : quitBeforeChat;
            finish.saveAsTask = true;
        }
        finish.spoken = finish.error;
    }
    finish.sessionId = job.sessionId;
    finish.branch = job.branch;
    finish.worktreePath = job.worktreePath;
    return finish;
}

QString ClaudeJobRunner::askFolder() const
{
    return m_places.dataFolder + u"/Quorvel/claude-code/ask"_s;
}

// Fills in only the job id, status and error. Callers that know a session, branch or worktree add
// it themselves.
ClaudeJobRunner::Finish ClaudeJobRunner::failed(const QString &error) const
{
    Finish finish = Finish::init(m_fields.job.id, u"failed"_s);
    finish.error = graphemePrefix(error, 1000);
    return finish;
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::run()
{
    const CCJob &job = m_fields.job;
    const std::optional<QString> tool = cli().locate();
    if (!tool) {
        // A chat message must not get lost for want of the tool, so it becomes a task; other jobs
        // simply fail.
        if (job.mode == u"chat"_s) {
            Finish finish = failed(u"Claude Code isn't installed on this computer, so your message is saved as a task."_s);
            finish.spoken = graphemePrefix(*finish.error, 800);
            finish.sessionId = job.sessionId;
            finish.saveAsTask = true;
            co_return finish;
        }
        co_return failed(u"Claude Code isn't installed on this computer."_s);
    }
    // Mode is looked at before kind, so a chat or deep job takes its own path whatever its kind.
    // Whatever matches none of the four tests gets a new worktree.
    if (job.mode == u"chat"_s)
        co_return co_await runChat(*tool);
    if (job.mode == u"deep"_s)
        co_return co_await runDeep(*tool);
    if (job.kind == u"ask"_s)
        co_return co_await runAsk(*tool);
    if (job.kind == u"continue"_s)
        co_return co_await runContinue(*tool);
    co_return co_await runInWorktree(*tool);
}

QCoro::Task<bool> ClaudeJobRunner::gitAcceptsBranch(QString name, QString repository)
{
    // The policy comes first, so a name it refuses is never passed to git. A git that can't be run
    // counts as a refusal too.
    if (!ClaudeRunPolicy::branchAllowed(name))
        co_return false;
    try {
        // Arguments named before the co_await: GCC 12 cannot braced-initialise a list inside one.
        const QStringList arguments{u"check-ref-format"_s, u"--branch"_s, name};
        const ClaudeCLI::Captured check = co_await cli().runCapture(cli().git(), arguments, repository, 30s);
        co_return check.status == 0;
    } catch (const ClaudeCLIError &) {
        co_return false;
    }
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::runInWorktree(QString tool)
{
    const CCJob job = m_fields.job;
    const CCProject project = m_fields.project;
    // In a linked worktree ".git" is a file, not a folder, so only its existence is tested.
    if (!QFileInfo::exists(project.repoPath + u"/.git"_s))
        co_return failed(u"The project folder isn't a git repository: "_s + project.repoPath);
    const QString branch = ClaudeRunPlan::branchSlug(job.task, job.id);
    const bool branchesAccepted = co_await gitAcceptsBranch(project.defaultBranch, project.repoPath) &&
                                  co_await gitAcceptsBranch(branch, project.repoPath);
    // Each step of the sequence looks whether the quit began: a step it ended is not followed by the next.
    if (quitting())
        co_return interruptedByQuit(job, false, m_bySignOut);
    // Looked at only after the quit: a check that the quit cut short can also come out false, and
    // would then be reported as a refused name.
    if (!branchesAccepted)
        co_return failed(branchRefused);
    // Slashes become dashes so that each worktree is a single folder: branch "a/b" goes to
    // ".claude/worktrees/a-b". The replacement works on a copy, and the branch keeps its name.
    const QString folder = project.repoPath + u"/.claude/worktrees/"_s + QString(branch).replace(u'/', u'-');
    if (m_fields.onProgress)
        m_fields.onProgress(u"Making a branch"_s);

    const QString git = cli().git();
    const QString &main = project.defaultBranch;
    try {
        // A failed fetch is no reason to stop, so neither its exit status nor its error is used;
        // without a network the work starts from what the repository already has.
        // "--end-of-options" makes git take the name after it as a name, even if it begins with a
        // dash.
        const QStringList fetch{u"fetch"_s, u"--quiet"_s, u"origin"_s, u"--end-of-options"_s, main};
        co_await cli().runCapture(git, fetch, project.repoPath, 90s);
    } catch (const ClaudeCLIError &) {
    }
    if (quitting())
        co_return interruptedByQuit(job, false, m_bySignOut);
    // The new branch starts from the remote's copy when git can resolve it, otherwise from the
    // local one: for "main" that is "origin/main" first, then "main".
    QString base = main;
    try {
        const QStringList verify{u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"--end-of-options"_s, u"origin/"_s + main};
        const ClaudeCLI::Captured remote = co_await cli().runCapture(git, verify, project.repoPath, 60s);
        if (remote.status == 0)
            base = u"origin/"_s + main;
    } catch (const ClaudeCLIError &) {
    }
    if (quitting())
        co_return interruptedByQuit(job, false, m_bySignOut);
    try {
        // "-b" makes the branch along with the folder. If the branch exists already, git exits
        // with an error, and the start of its message goes into the Finish.
        const QStringList addWorktree{u"worktree"_s, u"add"_s, u"-b"_s, branch, u"--end-of-options"_s, folder, base};
        const ClaudeCLI::Captured added = co_await cli().runCapture(git, addWorktree, project.repoPath, 120s);
        if (added.status != 0)
            co_return failed(u"Couldn't make the worktree: "_s +
                             graphemePrefix(trimmedWhitespaceAndNewlines(added.err), 300));
    } catch (const ClaudeCLIError &) {
        co_return failed(u"Couldn't make the worktree: git failed"_s);
    }

    // The id is chosen here, not by the tool, so the service can learn the session, branch and
    // folder before the process starts. The same id then goes into the plan. If that progress call
    // throws, the run goes on regardless.
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    try {
        co_await m_fields.service->progress(job.id, u"Starting the chat"_s, sessionId, branch, folder);
    } catch (...) {
    }
    const ClaudeRunMode mode = job.mode == u"plan"_s ? ClaudeRunMode::plan : ClaudeRunMode::build;
    const QString title = runnerTitle(job.task, 60);
    // The offer stays in scope until execute() has returned, and its shared pointer keeps the
    // endpoint alive for as long as the process may call it.
    const GoogleOffer offer = co_await googleForRun(false);
    ClaudeRunPlan plan = ClaudeRunPlan::make(mode, job.task, m_fields.owner, project.name, folder, branch, std::nullopt,
                                             sessionId, title, offer.mail);
    Finish finish = co_await execute(tool, std::move(plan), folder, branch, folder, sessionId, false, offer.log, {});
    finish.title = title;
    co_return finish;
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::runAsk(QString tool)
{
    const CCJob job = m_fields.job;
    if (!job.sessionId || !ClaudeRunPolicy::chatIdAllowed(*job.sessionId))
        co_return failed(u"No chat to ask about."_s);
    if (m_fields.onProgress)
        m_fields.onProgress(u"Reading the chat"_s);
    const QString title = m_fields.session ? m_fields.session->title : u"Chat"_s;
    // The log is read on a pool thread, so a large file doesn't block the caller.
    const QString log =
        co_await resultInALaterTurn(
            QtConcurrent::run(&ClaudeChatLogs::readLogTail, m_places.home, *job.sessionId,
                              ClaudeChatLogs::digestLimit));
    // The chat itself isn't resumed: its log goes into the prompt as text, and the plan gets no
    // session id. The question runs in a folder of its own, away from the project.
    const QString prompt =
        ClaudeRunPlan::askPrompt(title, m_fields.session, ClaudeChatDigest::messages(log), job.task, 40000);
    QDir().mkpath(askFolder());
    ClaudeRunPlan plan = ClaudeRunPlan::make(ClaudeRunMode::ask, prompt, m_fields.owner, m_fields.project.name,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             ClaudeRunMail::none());
    Finish finish = co_await execute(tool, std::move(plan), askFolder(), std::nullopt, std::nullopt, std::nullopt, true,
                                     nullptr, {});
    // execute() fills in the id of the question's own run, which isn't the chat that was asked
    // about, so it is cleared.
    finish.sessionId.reset();
    co_return finish;
}

std::optional<QString> ClaudeJobRunner::continueFolder() const
{
    const CCJob &job = m_fields.job;
    // The job's folder goes before the session's. An empty path counts as none in both.
    if (job.worktreePath && !job.worktreePath->isEmpty())
        return job.worktreePath;
    if (m_fields.session && m_fields.session->worktreePath && !m_fields.session->worktreePath->isEmpty())
        return m_fields.session->worktreePath;
    return std::nullopt;
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::runContinue(QString tool)
{
    const CCJob job = m_fields.job;
    if (!job.sessionId || !ClaudeRunPolicy::chatIdAllowed(*job.sessionId))
        co_return failed(u"No chat to continue."_s);
    const QString sessionId = *job.sessionId;
    const std::optional<QString> folder = continueFolder();
    std::optional<QString> branch = job.branch;
    // The session's branch stands in when the job names none. It may still be absent, and then the
    // git check further down is skipped.
    if (!branch || branch->isEmpty())
        branch = m_fields.session ? m_fields.session->branch : std::nullopt;
    // The folder comes from stored data, so it must still exist and lie within the project before
    // a process is started in it. The order matters: the pointer is tested before it is
    // dereferenced.
    if (!folder || !QFileInfo::exists(*folder) || !runnerInside(*folder, m_fields.project.repoPath)) {
        Finish finish = failed(continueFolderGone);
        finish.sessionId = sessionId;
        co_return finish;
    }
    // The branch names the only pushes the run is allowed.
    if (branch && !branch->isEmpty() && !co_await gitAcceptsBranch(*branch, *folder))
        co_return failed(branchRefused);
    const bool readMail = co_await resultInALaterTurn(
        QtConcurrent::run(&ClaudeChatLogs::usedMail, m_places.home, sessionId));
    // A chat that has read mail may go on only in plan mode; for any other mode the refusal is
    // both the error and the spoken text.
    if (readMail && job.mode != u"plan"_s) {
        Finish finish = failed(ClaudeRunPolicy::buildRefusal);
        finish.spoken = ClaudeRunPolicy::buildRefusal;
        finish.sessionId = sessionId;
        co_return finish;
    }
    // When readMail is true here the mode is surely "plan", as the test above returned for the
    // others. It is passed as "required", so mail is offered even if the new task doesn't mention
    // it.
    const GoogleOffer offer = co_await googleForRun(readMail);
    const ClaudeRunMode mode = job.mode == u"plan"_s ? ClaudeRunMode::plan : ClaudeRunMode::build;
    ClaudeRunPlan plan = ClaudeRunPlan::make(mode, job.task, m_fields.owner, m_fields.project.name, folder, branch,
                                             sessionId, std::nullopt, std::nullopt, offer.mail);
    co_return co_await execute(tool, std::move(plan), *folder, branch, folder, sessionId, false, offer.log, {});
}

QCoro::Task<ClaudeJobRunner::GoogleOffer> ClaudeJobRunner::googleForRun(bool required) const
{
    if (m_fields.job.mode != u"plan"_s)
        co_return GoogleOffer{};
    auto log = std::make_shared<GoogleReadLog>();
    if (!required && !ClaudeRunPolicy::mentionsMail(m_fields.job.task))
        co_return GoogleOffer{};
    // Used when the tools or the endpoint can't be had. A chat with mail in its past gets
    // history() in place of none(), so the plan can tell the two apart.
    const GoogleOffer unavailable{required ? ClaudeRunMail::history() : ClaudeRunMail::none(), nullptr, nullptr};
    std::optional<GoogleReadTools> tools;
    if (m_places.googleTools)
        tools = co_await m_places.googleTools(log);
    if (!tools)
        co_return unavailable;
    std::shared_ptr<GoogleRunEndpoint> endpoint = GoogleRunEndpoint::start(std::move(*tools));
    if (!endpoint)
        co_return unavailable;
    ClaudeRunMail mail = ClaudeRunMail::access(endpoint->url(), endpoint->bearer());
    mail.configFile = endpoint->configFile();
    co_return GoogleOffer{mail, log, endpoint};
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::execute(QString tool, ClaudeRunPlan plan, QString folder,
                                                              std::optional<QString> branch,
                                                              std::optional<QString> worktreePath,
                                                              std::optional<QString> sessionId, bool questionRun,
                                                              std::shared_ptr<GoogleReadLog> googleLog, TickHook tick)
{
    const CCJob job = m_fields.job;
    const bool chat = job.mode == u"chat"_s;
    Clock &clock = cli().clock();
    // Shared because the line callback holds its own copy of the pointer, so the state lives as
    // long as either side needs it.
    auto state = std::make_shared<RunState>();
    m_runState = state;
    if (quitting()) {
        Finish finish = interruptedByQuit(job, false, m_bySignOut);
        // The values passed in go before the job's, since a new worktree has a branch and folder
        // that the job doesn't know. The job's stay where nothing was passed.
        finish.branch = branch ? branch : finish.branch;
        finish.worktreePath = worktreePath ? worktreePath : finish.worktreePath;
        finish.sessionId = sessionId ? sessionId : finish.sessionId;
        co_return finish;
    }
    ClaudeCLIRun process(cli(), job.id.toString(QUuid::WithoutBraces));
    // Lets interruptForExit() stop the process during a wait. The guard below is declared after
    // the process and so destroyed before it, which leaves no moment where the pointer names a
    // destroyed object.
    m_current = &process;
    // Cleared however the run ends: the runner outlives it.
    const RunnerCurrentRun current{m_current};
    try {
        co_await process.start(tool, plan.arguments, plan.prompt, folder,
                               [state](const QString &line) { state->apply(ClaudeStreamEvent::parse(line)); });
    } catch (const ClaudeCLIError &error) {
        // The tool never started, so the chat message is kept as a task. Other jobs report the
        // branch, worktree and session they had prepared.
        if (chat) {
            Finish finish = failed(runnerSavedAsTaskStart);
            finish.spoken = graphemePrefix(runnerSavedAsTaskStart, 800);
            finish.sessionId = job.sessionId;
            finish.saveAsTask = true;
            co_return finish;
        }
        Finish finish = failed(u"Couldn't start Claude Code: "_s + error.sentence());
        finish.branch = branch;
        finish.worktreePath = worktreePath;
        finish.sessionId = sessionId;
        co_return finish;
    }
    // The timeout is in seconds and addMSecs() takes milliseconds: 90 becomes 90000.
    const QDateTime deadline = clock.now().addMSecs(qint64(plan.timeout * 1000));
    QString lastLabel;
    bool stopped = false;
    bool timedOut = false;
    // Plain questions send nothing to the service, so they can't be cancelled through its answer
    // either; deep ones can.
    const bool reports = !questionRun || job.mode == u"deep"_s;
    while (process.isRunning()) {
        // State is polled, not pushed: of several labels that arrive during one sleep only the
        // last is seen, and a passed deadline is noticed only after the sleep and the calls that
        // follow it.
        co_await clock.sleep(4s);
        if (tick)
            co_await tick();
        const std::optional<QString> label = state->progress();
        const bool fresh = label && *label != lastLabel;
        if (fresh && m_fields.onProgress)
            m_fields.onProgress(*label);
        if (reports) {
            try {
                // The call is made on every turn even without a new label, because its answer
                // carries the cancel request. One that throws is ignored, and the next turn asks
                // again.
                const std::optional<bool> cancel = co_await m_fields.service->progress(
                    job.id, fresh ? label : std::nullopt, std::nullopt, std::nullopt, std::nullopt);
                if (cancel.value_or(false)) {
                    // Stopping doesn't leave the loop; it ends once isRunning() turns false.
                    process.stop();
                    stopped = true;
                }
            } catch (...) {
            }
        }
        if (label)
            lastLabel = *label;
        if (clock.now() > deadline) {
            process.stop();
            timedOut = true;
        }
    }
    co_await process.waitForExit();

    Finish finish = Finish::init(job.id, u"done"_s);
    const bool hadProgress = state->progress().has_value();
    const std::optional<ClaudeRunResult> result = state->result();
    // The id the stream reported goes before the one passed in, which serves when the process
    // ended without naming any.
    finish.sessionId = state->sessionId() ? state->sessionId() : sessionId;
    finish.branch = branch;
    finish.worktreePath = worktreePath;
    finish.costUsd = result ? result->costUsd : std::nullopt;
    // A failed chat reply either never reached the chat (saved as a task) or stopped inside it.
    const auto chatExtras = [&](bool timeout, const std::optional<QString> &note, bool hadResult) {
        if (!chat)
            return;
        if (!hadProgress) {
            finish.spoken = runnerSavedAsTaskStart;
            finish.saveAsTask = true;
        } else if (timeout) {
            // Reads the error from the Finish, so a timeout's error must be set before this helper
            // is called.
            finish.spoken = finish.error;
        } else if (hadResult) {
            finish.spoken = note.value_or(runnerStoppedEarly);
        } else {
            finish.spoken = runnerStoppedEarly;
        }
    };
    // The order of these endings decides: a run that was cancelled stays "cancelled" even if it
    // also passed its deadline or still delivered a result. After that come the quit, the timeout
    // and only then the result.
    if (stopped) {
        finish.status = u"cancelled"_s;
        finish.summary = u"Stopped on request."_s;
        co_return finish;
    }
    if (m_exiting) {
        // Only the status and the texts are taken over. The session, branch and worktree set above
        // stay, as they are more exact than the job's.
        const Finish cut = interruptedByQuit(job, hadProgress, m_bySignOut);
        finish.status = cut.status;
        finish.error = cut.error;
        finish.spoken = cut.spoken;
        finish.saveAsTask = cut.saveAsTask;
        co_return finish;
    }
    if (timedOut) {
        finish.status = u"failed"_s;
        // Whole minutes, with any remainder dropped: 5400 seconds reads as 90.
        finish.error = u"It took longer than "_s + QString::number(qint64(plan.timeout) / 60) + u" minutes and was stopped."_s;
        chatExtras(true, std::nullopt, false);
        co_return finish;
    }
    if (result && questionRun) {
        if (const std::optional<QString> failure = result->failureText()) {
            finish.status = u"failed"_s;
            finish.error = failure;
        } else {
            const ClaudeRunReport report = ClaudeRunReport::parse(result->text);
            // The body is the answer if the report has one, otherwise its summary. A question run
            // returns here, so it gets no plan, tests or next steps.
            finish.answer = graphemePrefix(report.body.value_or(report.summary), 4000);
        }
        co_return finish;
    }
    if (result) {
        const ClaudeRunReport report = ClaudeRunReport::parse(result->text);
        finish.summary = graphemePrefix(report.summary, 4000);
        finish.spoken = runnerCut(report.spoken, 800);
        if (job.mode == u"plan"_s) {
            std::optional<QString> preview;
            // The log is null unless mail access was set up, and then the plan text is built
            // without a preview.
            if (googleLog)
                preview = GoogleReadLog::preview(googleLog->reads(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
            finish.plan = ClaudeRunReport::planText(report.body, preview);
        } else {
            // A report silent about tests counts as "not_run", so the field is filled for every
            // mode but "plan".
            finish.tests = report.tests.value_or(u"not_run"_s);
        }
        finish.testsDetail = report.testsDetail;
        finish.prUrl = report.prUrl;
        finish.nextSteps = report.next;
        finish.needs = report.needs;
        if (chat) {
            // A chat run can name its own branch and worktree in the report; those go before the
            // values passed in.
            finish.branch = report.branch ? report.branch : branch;
            finish.worktreePath = report.worktree ? report.worktree : worktreePath;
        }
        // Comes last, so a failed run still keeps the summary, links and next steps read from its
        // report.
        if (const std::optional<QString> failure = result->failureText()) {
            finish.status = u"failed"_s;
            finish.error = failure;
            chatExtras(false, result->failureNote(), true);
        }
        co_return finish;
    }
    finish.status = u"failed"_s;
    // Without a result the end of the error output is the best explanation. If it is blank, the
    // exit status is given instead.
    const QString tail = trimmedWhitespaceAndNewlines(graphemeSuffix(process.stderrTail(), 600));
    finish.error = !tail.isEmpty() ? tail
                                   : u"Claude Code stopped without a result (exit "_s +
                                         QString::number(process.exitStatus()) + u")."_s;
    chatExtras(false, std::nullopt, false);
    co_return finish;
}

} // namespace quorvel
