/*
 * Turns the signed-in user's access tokens and projects into rows and sentences for QML, and runs
 * the generate and revoke requests. The slots start coroutines through fireAndForget; results come
 * back into the member lists, and the change signals make QML read the getters again. Answers can
 * arrive late, so after a wait the coroutines check that the page still exists; the two loads also
 * check a LatestLoad ticket, and a generation checks the account count. Both a generation and a
 * revoke end in loadTokens when they succeed, so the list is read from the backend rather than
 * patched locally.
 */
#include "ConnectorsSettingsPageState.h"

#include "account/ConnectorTokenGateway.h"
#include "account/MCPConnector.h"
#include "gateway/SupabaseService.h"
#include "SafeLinkOpener.h"
#include "planning/ProjectGateway.h"
#include "NewMCPTokenSheetState.h"
#include "SecretClipboard.h"
#include "sharing/NoteLink.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/RelativeDateFormat.h"
#include "support/TextRules.h"

#include <QtCore/QCollator>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The id form handed to QML; setProjectChosen and revokeToken parse it back, since QUuid reads
// text with or without braces.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

ConnectorsSettingsPageState::ConnectorsSettingsPageState(QObject *parent)
    : ConnectorsSettingsPageState(SupabaseService::shared(), &SafeLinkOpener::shared(), SecretClipboard::shared(),
                                  Clock::system(), parent)
{
}

ConnectorsSettingsPageState::ConnectorsSettingsPageState(SupabaseService &service, SafeLinkOpener *opener,
                                                         SecretClipboard &clipboard, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(&service)
    , m_opener(opener)
    , m_clipboard(clipboard)
    , m_clock(clock)
    , m_gateway(std::make_shared<ConnectorTokenGateway>(service))
    , m_projectGateway(std::make_shared<ProjectGateway>(service))
    , m_userId(service.currentUserId())
{
    connect(&service, &SupabaseService::currentUserChanged, this, &ConnectorsSettingsPageState::userChanged);
    // A sign-out clears the user before the signed-in flag: the form is read again once both are gone.
    connect(&service, &SupabaseService::isAuthenticatedChanged, this, &ConnectorsSettingsPageState::formChanged);
    connect(&service, &SupabaseService::isAuthenticatedChanged, this, &ConnectorsSettingsPageState::formChanged);
}

ConnectorsSettingsPageState::~ConnectorsSettingsPageState() = default;

// Ids that match no loaded project are skipped, and the count is of the names found: three chosen
// ids of which two match give "Only: 2 projects", and one match gives that project's name.
QString ConnectorsSettingsPageState::accessMenuLabelFor(const QList<QUuid> &chosen, const QList<Project> &projects)
{
    QStringList names;
    for (const QUuid &id : chosen) {
        const auto found = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == id; });
        if (found != projects.cend())
            names.append(found->name);
    }
    if (names.isEmpty())
        return u"Whole dodor"_s;
    if (names.size() == 1)
        return u"Only: "_s + names.constFirst();
    return u"Only: %1 projects"_s.arg(names.size());
}

std::optional<QString> ConnectorsSettingsPageState::scopeSummary(const MCPTokenRecord &token,
                                                                    const QHash<QUuid, QString> &names,
                                                                    bool projectsLoaded)
{
    // An absent list means no limit, which tokens() turns into an empty scope text.
    if (!token.projectIds)
        return std::nullopt;
    if (projectsLoaded)
        return token.projectScopeSummary(names);
    // Before the projects arrive there are no names to show, so three ids read "Only: 3 projects";
    // loadProjects emits tokensChanged to have the line rebuilt with names.
    const qsizetype count = token.projectIds->size();
    return count == 1 ? u"Only: 1 project"_s : u"Only: %1 projects"_s.arg(count);
}

// The "j" in the skeleton asks CLDR for the locale's own hour cycle, so the same token reads with
// a 12-hour or a 24-hour time depending on localeId.
QString ConnectorsSettingsPageState::usageLine(const MCPTokenRecord &token, const QDateTime &now,
                                                  const QString &localeId)
{
    // The locale's abbreviated date with its short time, in this computer's zone.
    const DateCoding::CldrDateFormat created = DateCoding::CldrDateFormat::fromTemplate(u"yMMMdjmm"_s, localeId);
    QString line = u"Created "_s + created.format(token.createdAt);
    if (!token.lastUsedAt)
        return line + u" · Never used"_s;
    return line + u" · Last used "_s + namedRelativeDate(*token.lastUsedAt, now, localeId);
}

// Works on its own copy of the list, so the caller's order is untouched unless the list is moved
// in, as loadProjects does.
QList<Project> ConnectorsSettingsPageState::sortedByName(QList<Project> projects, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(projects.begin(), projects.end(),
                     [&](const Project &a, const Project &b) { return collator.compare(a.name, b.name) < 0; });
    return projects;
}

QString ConnectorsSettingsPageState::serverURL() const
{
    return MCPConnector::serverURL;
}

// QHash::insert would replace the name already stored under an id, hence the check before it.
QHash<QUuid, QString> ConnectorsSettingsPageState::projectNamesById() const
{
    QHash<QUuid, QString> names;
    for (const Project &project : m_projects)
        if (!names.contains(project.id)) // the first name of an id wins
            names.insert(project.id, project.name);
    return names;
}

QVariantList ConnectorsSettingsPageState::tokens() const
{
    const QHash<QUuid, QString> names = projectNamesById();
    // Locale and time are taken once per read, so all rows are measured against the same moment.
    // The relative texts don't advance by themselves; they are recomputed when QML reads the
    // property again.
    const QString locale = DateCoding::CldrDateFormat::currentLocaleId();
    const QDateTime now = m_clock.now();
    QVariantList rows;
    for (const MCPTokenRecord &token : m_tokens)
        rows.append(QVariantMap{{u"id"_s, idText(token.id)},
                                {u"label"_s, token.label},
                                {u"scope"_s, scopeSummary(token, names, m_projectsLoaded).value_or(QString())},
                                {u"usage"_s, usageLine(token, now, locale)}});
    return rows;
}

void ConnectorsSettingsPageState::setNewTokenLabel(const QString &label)
{
    if (label == m_newTokenLabel)
        return;
    m_newTokenLabel = label;
    Q_EMIT formChanged();
}

// Also the guard inside generateToken, so a second click during a running generation does nothing.
// A label of spaces and tabs counts as empty.
bool ConnectorsSettingsPageState::canGenerate() const
{
    return !m_isGenerating && !trimmedSpacesAndTabs(m_newTokenLabel).isEmpty() && m_service
        && m_service->isAuthenticated();
}

QVariantList ConnectorsSettingsPageState::projectRows() const
{
    QVariantList rows;
    for (const Project &project : m_projects)
        rows.append(QVariantMap{{u"id"_s, idText(project.id)},
                                {u"name"_s, project.name},
                                {u"chosen"_s, m_chosenProjectIds.contains(project.id)}});
    return rows;
}

QString ConnectorsSettingsPageState::accessMenuHelp() const
{
    return m_projects.isEmpty() ? u"You have no projects to limit a token to."_s : u"Choose what this token can reach"_s;
}

// An empty choice stands for the whole dodor; otherwise the noun follows the number of chosen ids,
// "project" for one and "projects" from two on.
QString ConnectorsSettingsPageState::accessCaption() const
{
    if (m_chosenProjectIds.isEmpty())
        return u"The token reaches your whole Cortivane. Limit it to a project to give an automation, such as a "
               "support agent, only that project's notes."_s;
    return u"The token can only search, read and add notes in the chosen "_s
         + (m_chosenProjectIds.size() == 1 ? u"project"_s : u"projects"_s)
         + u". Tasks, meetings, your Focus Brief and every other project stay out of reach."_s;
}

void ConnectorsSettingsPageState::appear()
{
    // From here on userChanged reloads by itself; before the first appearance it only records the
    // change. The user noted next lets it tell a real switch from a repeated signal for the same
    // user.
    m_appeared = true;
    m_loadedUserId = m_service ? m_service->currentUserId() : std::nullopt;
    reload();
}

void ConnectorsSettingsPageState::userChanged()
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (userId != m_userId) {
        m_userId = userId;
        // Outdates a generation still in flight. A count catches what comparing ids would miss:
        // started at 0, a sign-out makes it 1 and the same user's return makes it 2, so the old
        // answer is still dropped.
        ++m_account;
        // The previous account's new token is not shown to the next one, and its generation is over.
        forgetNewToken();
        m_isGenerating = false;
    }
    Q_EMIT formChanged();
    if (!m_appeared || userId == m_loadedUserId)
        return;
    // Set before reload so that a repeated signal for this user stops at the check above instead
    // of loading again.
    m_loadedUserId = userId;
    // Another account's rows never stay on screen while this one's load.
    m_tokens.clear();
    Q_EMIT tokensChanged();
    reload();
}

// The two loads run side by side and may finish in either order; neither needs the other's result
// to be stored.
void ConnectorsSettingsPageState::reload()
{
    fireAndForget(loadTokens(), u"connectors.loadTokens"_s);
    fireAndForget(loadProjects(), u"connectors.loadProjects"_s);
}

// Emits only on a real change, so clearing an error that is already clear stays silent.
void ConnectorsSettingsPageState::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorTextChanged();
}

QCoro::Task<> ConnectorsSettingsPageState::loadTokens()
{
    // The page can be destroyed while the request is out. The QPointer reveals that afterwards,
    // and the local shared_ptr keeps the gateway alive until the call returns.
    const QPointer<ConnectorsSettingsPageState> self(this);
    const LatestLoad::Ticket ticket = m_tokenLoads.begin();
    const std::shared_ptr<ConnectorTokenGateway> gateway = m_gateway;
    m_isLoadingTokens = true;
    Q_EMIT tokensChanged();
    setError(std::nullopt);
    std::optional<QList<MCPTokenRecord>> loaded;
    // The failure is kept rather than shown in the handler, because the page and the ticket have
    // to be checked before a member is touched.
    std::exception_ptr failure;
    try {
        loaded = co_await gateway->fetchMCPTokens(false);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load has taken over the rows, the error and the loading flag, so an overtaken one
    // leaves without resetting the flag. After a failed load the rows already shown stay.
    if (!self || !m_tokenLoads.isLatest(ticket))
        co_return;
    if (loaded)
        m_tokens = std::move(*loaded);
    else
        setError(u"Couldn't load tokens: "_s + failureDescription(failure));
    m_isLoadingTokens = false;
    Q_EMIT tokensChanged();
}

QCoro::Task<> ConnectorsSettingsPageState::loadProjects()
{
    const QPointer<ConnectorsSettingsPageState> self(this);
    const LatestLoad::Ticket ticket = m_projectLoads.begin();
    const std::shared_ptr<ProjectGateway> gateway = m_projectGateway;
    std::optional<QList<Project>> loaded;
    try {
        loaded = co_await gateway->fetchProjects();
    } catch (...) {
        // A failed project read changes nothing and shows nothing: the rows keep their count form.
    }
    if (!self || !loaded || !m_projectLoads.isLatest(ticket))
        co_return;
    m_projects = sortedByName(std::move(*loaded));
    m_projectsLoaded = true;
    // Both signals are needed: the form lists the projects, and the token rows take their scope
    // names from them.
    Q_EMIT formChanged();
    Q_EMIT tokensChanged();
}

void ConnectorsSettingsPageState::copyServerURL()
{
    m_clipboard.copyText(MCPConnector::serverURL);
}

void ConnectorsSettingsPageState::openStarterSkills()
{
    if (m_opener)
        m_opener->open(QUrl(u"https://"_s + NoteLink::webHost() + u"/mcp-server/docs#start-here"_s));
}

void ConnectorsSettingsPageState::chooseWholeDodor()
{
    if (m_chosenProjectIds.isEmpty())
        return;
    m_chosenProjectIds.clear();
    Q_EMIT formChanged();
}

// Text that isn't an id parses to a null QUuid and is ignored. An id is added at most once, so
// choosing it twice doesn't raise the count in the caption.
void ConnectorsSettingsPageState::setProjectChosen(const QString &projectId, bool chosen)
{
    const QUuid id(projectId);
    if (id.isNull())
        return;
    if (chosen && !m_chosenProjectIds.contains(id))
        m_chosenProjectIds.append(id);
    else if (!chosen)
        m_chosenProjectIds.removeAll(id);
    Q_EMIT formChanged();
}

void ConnectorsSettingsPageState::generateToken()
{
    const QString label = trimmedSpacesAndTabs(m_newTokenLabel);
    // Signed out, there is no account to make a token for.
    if (!canGenerate())
        return;
    // Raised before the coroutine starts, so canGenerate is already false when QML reads it after
    // formChanged.
    m_isGenerating = true;
    setError(std::nullopt);
    Q_EMIT formChanged();
    // Ids chosen before the projects reloaded (another account, a deleted project) are dropped here.
    QList<QUuid> known;
    for (const QUuid &id : std::as_const(m_chosenProjectIds))
        if (std::any_of(m_projects.cbegin(), m_projects.cend(), [&](const Project &p) { return p.id == id; }))
            known.append(id);
    // Label, ids and account count are passed by value, so edits to the form during the request
    // don't alter it.
    fireAndForget(runGenerate(label, known.isEmpty() ? std::nullopt : std::optional(known), m_account),
                  u"connectors.generate"_s);
}

QCoro::Task<> ConnectorsSettingsPageState::runGenerate(QString label, std::optional<QList<QUuid>> projectIds,
                                                       quint64 account)
{
    const QPointer<ConnectorsSettingsPageState> self(this);
    const std::shared_ptr<ConnectorTokenGateway> gateway = m_gateway;
    std::optional<CreatedMCPToken> created;
    std::exception_ptr failure;
    try {
        created = co_await gateway->createMCPToken(std::move(label), std::nullopt, std::move(projectIds));
    } catch (...) {
        failure = std::current_exception();
    }
    // An answer for the account signed in before: its token (and its failure) is not this account's.
    if (!self || account != m_account)
        co_return;
    m_isGenerating = false;
    if (!created) {
        // The label and chosen projects are left as they were, so the user can try again without
        // filling in the form anew.
        setError(u"Couldn't generate token: "_s + failureDescription(failure));
        Q_EMIT formChanged();
        co_return;
    }
    // Has to be worked out before the record is moved into the payload below. The sheet keeps this
    // text as it is, even if project names load later.
    const std::optional<QString> scope = scopeSummary(created->record, projectNamesById(), m_projectsLoaded);
    if (m_newTokenSheet)
        m_newTokenSheet->deleteLater();
    // Parented to the page, so a sheet still open goes when the page does.
    m_newTokenSheet = new NewMCPTokenSheetState(NewTokenPayload{std::move(created->token), std::move(created->record)},
                                                scope, m_clipboard, this);
    connect(m_newTokenSheet, &NewMCPTokenSheetState::dismissRequested, this,
            &ConnectorsSettingsPageState::dismissNewToken);
    Q_EMIT newTokenSheetChanged();
    m_newTokenLabel = defaultTokenLabel;
    m_chosenProjectIds.clear();
    Q_EMIT formChanged();
    // Comes last, after the sheet is up and the form is usable again; it brings in the new token's
    // row and clears an earlier error.
    co_await loadTokens();
}

// The sheet's Done arrives here through dismissRequested. It leaves the clipboard alone, so a
// token just copied can still be pasted; forgetNewToken is the path that takes the copy back.
void ConnectorsSettingsPageState::dismissNewToken()
{
    if (!m_newTokenSheet)
        return;
    // The sheet's view may still be reading it this turn; it goes once the event loop is back.
    m_newTokenSheet->deleteLater();
    m_newTokenSheet = nullptr;
    Q_EMIT newTokenSheetChanged();
}

void ConnectorsSettingsPageState::forgetNewToken()
{
    if (!m_newTokenSheet)
        return;
    // A copy of the token still on the clipboard goes with it.
    m_clipboard.takeBackSecret();
    dismissNewToken();
}

// An id that doesn't parse is ignored. The row stays until the reload after a successful revoke,
// since nothing is removed locally.
void ConnectorsSettingsPageState::revokeToken(const QString &tokenId)
{
    const QUuid id(tokenId);
    if (id.isNull())
        return;
    setError(std::nullopt);
    fireAndForget(runRevoke(id), u"connectors.revoke"_s);
}

QCoro::Task<> ConnectorsSettingsPageState::runRevoke(QUuid tokenId)
{
    const QPointer<ConnectorsSettingsPageState> self(this);
    const std::shared_ptr<ConnectorTokenGateway> gateway = m_gateway;
    std::exception_ptr failure;
    bool revoked = false;
    try {
        co_await gateway->revokeMCPToken(tokenId);
        revoked = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure ends here without a reload, because loadTokens starts by clearing the error and
    // would wipe this message.
    if (!revoked) {
        setError(u"Couldn't revoke token: "_s + failureDescription(failure));
        co_return;
    }
    co_await loadTokens();
}

} // namespace quorvel
