/*
 * Presents the Claude Code bridge to the settings page: tool and sign-in status, projects, jobs
 * and suggested folders, along with the sheet that edits one project. Most getters build their
 * answer from the bridge at each read, and its changed signal is forwarded so that the page reads
 * again; the page itself keeps the token draft, the error texts, the suggestions and the open
 * sheet. Slow work runs in coroutines that may outlast the page, so they hold QPointers and check
 * them after waiting before they touch the page.
 */
#include "ClaudeCodeSettingsPageState.h"

#include "ClaudeCodeProjectSheetState.h"
#include "ClaudeCodeBridge.h"
#include "ClaudeDesktopApp.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"
#include "support/TextRules.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <limits>
#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

ClaudeCodeSettingsPageState::ClaudeCodeSettingsPageState(QObject *parent)
    : ClaudeCodeSettingsPageState(ClaudeCodeBridge::shared(), parent)
{
}

ClaudeCodeSettingsPageState::ClaudeCodeSettingsPageState(ClaudeCodeBridge &bridge, QObject *parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    connect(&m_bridge, &ClaudeCodeBridge::changed, this, &ClaudeCodeSettingsPageState::changed);
}

ClaudeCodeSettingsPageState::~ClaudeCodeSettingsPageState()
{
    // Deleted here rather than left to QObject's child cleanup, which runs only after this class's
    // members are gone; the sheet's callbacks refer back to this page. With no sheet open the
    // pointer is null and nothing happens.
    delete m_sheet;
}

bool ClaudeCodeSettingsPageState::enabled() const
{
    return m_bridge.isEnabled();
}

void ClaudeCodeSettingsPageState::setEnabled(bool enabled)
{
    m_bridge.setEnabled(enabled);
}

QString ClaudeCodeSettingsPageState::statusLine() const
{
    return m_bridge.statusLine();
}

// Empty until a first sync has happened. Shows the time of day alone, in local time and the
// locale's short form.
QString ClaudeCodeSettingsPageState::lastSyncText() const
{
    if (!m_bridge.lastSync())
        return {};
    return QLocale().toString(m_bridge.lastSync()->toLocalTime().time(), QLocale::ShortFormat);
}

QString ClaudeCodeSettingsPageState::lastError() const
{
    return m_bridge.lastError().value_or(QString());
}

bool ClaudeCodeSettingsPageState::installed() const
{
    // While it is asked, the row says so rather than that the tool is missing.
    return m_bridge.isCheckingInfo() || m_bridge.info().path.has_value();
}

// The order of the checks matters: a running check hides older results, then a missing path gives
// the install hint. Otherwise the text is the version and path, such as "1.2.3 ·
// /usr/local/bin/claude", with "?" for an unknown version.
QString ClaudeCodeSettingsPageState::installedText() const
{
    const ClaudeCLIInfo &info = m_bridge.info();
    if (m_bridge.isCheckingInfo())
        return checkingText;
    if (!info.path)
        return u"Claude Code isn't installed. Install it from "_s + downloadAddress + u", then come back."_s;
    return info.version.value_or(u"?"_s) + u" · "_s + *info.path;
}

QString ClaudeCodeSettingsPageState::signedInText() const
{
    const ClaudeCLIInfo &info = m_bridge.info();
    if (m_bridge.isCheckingInfo())
        return checkingText;
    if (info.signedIn && info.hasToken)
        return u"Yes (token saved here)"_s;
    return info.signedIn ? u"Yes"_s : u"No"_s;
}

// Shown to someone not signed in, who may need to enter a token, and to someone with a saved
// token, who may want to remove it. Only a sign-in without a saved token hides it.
bool ClaudeCodeSettingsPageState::showTokenBlock() const
{
    return !m_bridge.info().signedIn || m_bridge.info().hasToken;
}

bool ClaudeCodeSettingsPageState::hasToken() const
{
    return m_bridge.info().hasToken;
}

void ClaudeCodeSettingsPageState::setTokenDraft(const QString &draft)
{
    if (draft == m_tokenDraft)
        return;
    m_tokenDraft = draft;
    Q_EMIT changed();
}

bool ClaudeCodeSettingsPageState::canSaveToken() const
{
    return !trimmedSpacesAndTabs(m_tokenDraft).isEmpty();
}

// Rows keep the order of the bridge's list, because editProject takes a row number as an index
// into that list. A project without an entry in the counts shows "0 chats".
QVariantList ClaudeCodeSettingsPageState::projects() const
{
    QVariantList rows;
    for (const CCProject &project : m_bridge.projects()) {
        const int chats = m_bridge.chatCounts().value(project.id, 0);
        rows.append(QVariantMap{{u"name"_s, project.name},
                                {u"repoPath"_s, project.repoPath},
                                {u"aliases"_s, project.aliases.isEmpty() ? QString() : u"Also: "_s + project.aliases.join(u", "_s)},
                                {u"chats"_s, QString::number(chats) + u" chats"_s}});
    }
    return rows;
}

// True only while there is nothing to show yet; a reload over an existing list keeps the list on
// screen.
bool ClaudeCodeSettingsPageState::checkingProjects() const
{
    return m_bridge.projects().isEmpty() && m_bridge.isLoadingProjects();
}

QVariantList ClaudeCodeSettingsPageState::runningJobs() const
{
    QVariantList rows;
    for (const CCJob &job : m_bridge.runningJobs())
        rows.append(QVariantMap{{u"task"_s, u"Running: "_s + job.task},
                                {u"progress"_s, m_bridge.runningProgress().value(job.id, u"…"_s)}});
    return rows;
}

QVariantList ClaudeCodeSettingsPageState::recentJobs() const
{
    QVariantList rows;
    for (const CCJob &job : m_bridge.recentJobs()) {
        // Counts the rows added, not the jobs looked at: with ten recent jobs of which two are
        // still running, those two are passed over and six of the other eight are shown.
        if (rows.size() == 6)
            break;
        const bool running = std::any_of(m_bridge.runningJobs().cbegin(), m_bridge.runningJobs().cend(),
                                         [&job](const CCJob &other) { return other.id == job.id; });
        if (!running)
            rows.append(QVariantMap{{u"task"_s, job.task}, {u"status"_s, CCJobStatuses::label(job.status)}});
    }
    return rows;
}

bool ClaudeCodeSettingsPageState::showNoJobs() const
{
    return m_bridge.runningJobs().isEmpty() && m_bridge.recentJobs().isEmpty();
}

// Starts two independent tasks. Their lambdas take what they need as parameters, which are copied
// into the coroutine; captures would live in the temporary lambda object and be gone after the
// first suspension.
void ClaudeCodeSettingsPageState::load()
{
    // The steps run in the bridge, which outlives the page; the projects do not wait for the tool, which
    // may take its time or hang until its limit.
    fireAndForget([](QPointer<ClaudeCodeBridge> bridge) -> QCoro::Task<> { co_await bridge->refreshInfo(); }(&m_bridge),
                  u"ClaudeCodeSettingsPage.checkTool"_s);
    // Tied to the page: the suggestions end when the page goes.
    fireAndForget([](QPointer<ClaudeCodeBridge> bridge, QPointer<ClaudeCodeSettingsPageState> page) -> QCoro::Task<> {
        co_await bridge->reloadProjects();
        // Either object may have been destroyed during the reload.
        if (!bridge || !page)
            co_return;
        // Copied out first, so that the worker thread gets a plain string and never touches the
        // bridge.
        const QString configFolder = bridge->configFolder();
        QStringList found = co_await resultInALaterTurn(
            QtConcurrent::run(&ClaudeCodeSettingsPageState::computeSuggestions, configFolder));
        if (!page)
            co_return;
        page->m_suggestions = std::move(found);
        Q_EMIT page->changed();
    }(&m_bridge, QPointer(this)),
                  u"ClaudeCodeSettingsPage.load"_s);
}

// Runs on a worker thread, hence static and fed only by its argument. Returns up to five existing
// git folders, the most recently used first.
QStringList ClaudeCodeSettingsPageState::computeSuggestions(const QString &configFolder)
{
    QList<ClaudeDesktopChat> chats = ClaudeDesktopApp(configFolder).readChats();
    chats.removeIf([](const ClaudeDesktopChat &chat) { return chat.isArchived; });
    std::stable_sort(chats.begin(), chats.end(), [](const ClaudeDesktopChat &a, const ClaudeDesktopChat &b) {
        // A chat without an activity time gets the smallest value and sorts last; the stable sort
        // keeps equal times in the order they were read.
        const qint64 left = a.lastActivityAt ? a.lastActivityAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 right = b.lastActivityAt ? b.lastActivityAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        return left > right;
    });
    QStringList folders;
    for (const ClaudeDesktopChat &chat : chats) {
        // A worktree stands for its repository.
        QString folder = chat.originCwd;
        // "/work/app/.claude/worktrees/fix" is cut to "/work/app", so several worktrees of one
        // repository collapse into a single suggestion through the duplicate check below.
        const qsizetype worktree = folder.indexOf(u"/.claude/worktrees/"_s);
        if (worktree >= 0)
            folder.truncate(worktree);
        if (folders.contains(folder) || !QFileInfo::exists(folder + u"/.git"_s))
            continue;
        folders.append(folder);
        if (folders.size() == 5)
            break;
    }
    return folders;
}

// Existing projects are filtered out at each read, so a suggestion disappears once its folder is
// added, without another scan. The paths must match exactly.
QVariantList ClaudeCodeSettingsPageState::suggestions() const
{
    QVariantList rows;
    for (const QString &folder : m_suggestions) {
        const bool isProject = std::any_of(m_bridge.projects().cbegin(), m_bridge.projects().cend(),
                                           [&folder](const CCProject &project) { return project.repoPath == folder; });
        if (!isProject)
            rows.append(QVariantMap{{u"path"_s, folder}, {u"label"_s, u"Suggested: "_s + QFileInfo(folder).fileName()}});
    }
    return rows;
}

void ClaudeCodeSettingsPageState::copySetupCommand()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(setupCommand);
    }
}

void ClaudeCodeSettingsPageState::setTokenError(const QString &sentence)
{
    if (m_tokenError == sentence)
        return;
    m_tokenError = sentence;
    Q_EMIT changed();
}

void ClaudeCodeSettingsPageState::saveToken()
{
    // Copied before the field is cleared, since the coroutine still has to send it and may have to
    // put it back.
    const QString draft = m_tokenDraft;
    setTokenDraft(QString());
    setTokenError({});
    // Not tied to the page: it finishes in the bridge after the page has gone. A token the keyring did not take
    // is said, and put back in the field to try again.
    fireAndForget([](QPointer<ClaudeCodeBridge> bridge, QPointer<ClaudeCodeSettingsPageState> page,
                     QString draft) -> QCoro::Task<> {
        const bool saved = co_await bridge->setToken(draft);
        if (page && !saved) {
            page->setTokenError(tokenNotSavedSentence);
            // Only an empty field is refilled, so that anything typed during the wait is not
            // overwritten.
            if (page->m_tokenDraft.isEmpty())
                page->setTokenDraft(draft);
        }
        // The tool is asked again whether or not the token was saved, and even when the page has
        // closed.
        if (bridge)
            co_await bridge->refreshInfo(true);
    }(&m_bridge, this, draft),
                  u"ClaudeCodeSettingsPage.saveToken"_s);
}

void ClaudeCodeSettingsPageState::removeToken()
{
    setTokenError({});
    fireAndForget([](QPointer<ClaudeCodeBridge> bridge, QPointer<ClaudeCodeSettingsPageState> page) -> QCoro::Task<> {
        const bool removed = co_await bridge->clearToken();
        if (page && !removed)
            page->setTokenError(tokenNotRemovedSentence);
        if (bridge)
            co_await bridge->refreshInfo(true);
    }(&m_bridge, this),
                  u"ClaudeCodeSettingsPage.removeToken"_s);
}

// An index outside the current list is ignored, as the list may have changed since the row was
// drawn.
void ClaudeCodeSettingsPageState::editProject(int index)
{
    if (index >= 0 && index < m_bridge.projects().size())
        openSheet(m_bridge.projects().at(index));
}

void ClaudeCodeSettingsPageState::addRepositoryFolder(const QString &path)
{
    fireAndForget(addRepositoryFolderAsync(path), u"ClaudeCodeSettingsPage.addFolder"_s);
}

// The path is taken by value because the coroutine goes on using it after the caller's string may
// be gone.
QCoro::Task<> ClaudeCodeSettingsPageState::addRepositoryFolderAsync(QString path)
{
    const QPointer<ClaudeCodeSettingsPageState> self(this);
    // A file read: off the UI thread.
    auto read = [path]() -> std::optional<CCProject> {
        if (!QFileInfo::exists(path + u"/.git"_s))
            return std::nullopt;
        return ClaudeCodeProjectSheetState::fromRepositoryFolder(path);
    };
    const std::optional<CCProject> project = co_await runOffThread(std::move(read));
    // The page may have been closed during the read, and from here on its members are used.
    if (!self)
        co_return;
    // An empty result means that the folder has no ".git" entry. The message goes into the same
    // field as a failed save.
    if (!project) {
        m_saveError = u"That folder isn't a git repository."_s;
        Q_EMIT changed();
        co_return;
    }
    openSheet(*project);
}

// Closes any sheet already open, so there is one at a time. Whether the project is new is decided
// by its id: a folder just picked has a fresh one that no known project shares, while a project
// from the list matches itself.
void ClaudeCodeSettingsPageState::openSheet(const CCProject &project)
{
    closeSheet();
    const bool isNew = std::none_of(m_bridge.projects().cbegin(), m_bridge.projects().cend(),
                                    [&project](const CCProject &known) { return known.id == project.id; });
    // Kept as a copy for the delete callback, which runs long after the reference passed in here
    // may have ended.
    const QUuid openedId = project.id;
    const QPointer<ClaudeCodeSettingsPageState> self(this);
    ClaudeCodeProjectSheetState::Callbacks callbacks;
    callbacks.onDone = [this, self](std::optional<CCProject> result) {
        // Called from inside the sheet's own commit or cancel, which is why closeSheet defers the
        // deletion: the sheet and this callback must stay alive until the call returns.
        closeSheet();
        if (!result)
            return;
        // The save belongs to the bridge and goes on if the page closes; only the report of its
        // outcome is then dropped.
        fireAndForget([](QPointer<ClaudeCodeBridge> bridge, QPointer<ClaudeCodeSettingsPageState> page, CCProject project) -> QCoro::Task<> {
            std::optional<QString> failure;
            try {
                co_await bridge->saveProject(std::move(project));
            } catch (...) {
                failure = u"Couldn't save: "_s + failureDescription(std::current_exception());
            }
            if (!page)
                co_return;
            // Success stores an empty text, which clears the message of an earlier failure.
            page->m_saveError = failure.value_or(QString());
            Q_EMIT page->changed();
        }(&m_bridge, self, *result),
                      u"ClaudeCodeSettingsPage.save"_s);
    };
    callbacks.onDelete = [this, openedId] {
        closeSheet();
        fireAndForget([](QPointer<ClaudeCodeBridge> bridge, QUuid id) -> QCoro::Task<> {
            // A failed delete shows nothing: the list keeps the project until the next reload.
            try {
                co_await bridge->service()->deleteProject(id);
            } catch (...) {
                co_return;
            }
            // Reloaded only after a successful delete, so that the project leaves the list.
            if (bridge)
                co_await bridge->reloadProjects();
        }(&m_bridge, openedId),
                      u"ClaudeCodeSettingsPage.delete"_s);
    };
    m_sheet = new ClaudeCodeProjectSheetState(project, isNew, std::move(callbacks), this);
    Q_EMIT sheetChanged();
}

void ClaudeCodeSettingsPageState::closeSheet()
{
    if (!m_sheet)
        return;
    // Deferred to the event loop because the sheet may be the caller. The pointer is cleared
    // before the signal, so whoever reads it in response finds no sheet rather than one about to
    // be deleted.
    m_sheet->deleteLater();
    m_sheet = nullptr;
    Q_EMIT sheetChanged();
}

} // namespace quorvel
