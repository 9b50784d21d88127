/*
 * Keeps the signed-in account's project list in memory and carries out every read and write on it
 * as coroutines against the backend. Each operation that changes the list sends its request first,
 * and touches the list only after a usable answer. Because the account, the service or the view
 * model itself may change during a co_await, the operations that alter the list snapshot
 * m_accountGeneration or hold a QPointer to themselves and check again on resuming. Failures are
 * caught as exception_ptr, then turned into a log line and, for most operations, into errorMessage
 * once the try block is over.
 */
#include "planning/ProjectsViewModel.h"

#include "backend/BackendError.h"
#include "gateway/CreateConflict.h"
#include "gateway/SupabaseService.h"
#include "planning/ProjectGateway.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString projectRowsTable = QStringLiteral("projects");
// This prefix and the next do double duty: they begin the text shown to the user, and
// clearErrorStartingWith uses them to recognise which kind of failure is showing. A message built
// without the constant would not be cleared by a later success.
const QString createFailedPrefix = QStringLiteral("Couldn't create the project: ");
const QString saveFailedPrefix = QStringLiteral("Couldn't save the project: ");
// Reads and writes of one save whose row keeps changing elsewhere before the save gives up.
constexpr int maxUpdateAttempts = 5;

// The one row a single-object request answers; anything else (a list, nothing) is a failure.
ProjectDB singleRow(const Json &reply)
{
    // A list is refused even when it holds a single project, so this fits only requests sent with
    // single(). The update path asks without it and checks for a one-element array itself.
    if (!reply.is_object())
        throw std::runtime_error("The server did not answer with exactly one project.");
    return ProjectDB::fromJson(reply);
}

// All three keys are required, so a reply lacking one throws and suggestMeta answers none instead
// of a half-filled suggestion.
ProjectMetaSuggestion metaSuggestionFromJson(const Json &reply)
{
    const JsonReader reader(reply);
    ProjectMetaSuggestion suggestion;
    suggestion.description = reader.required<QString>("description");
    suggestion.keywords = reader.required<QStringList>("keywords");
    suggestion.entryCountUsed = reader.required<qint64>("entry_count_used");
    // Lower-casing happens here, so that "Garden" and "garden" from the backend reach the caller
    // in the same spelling.
    for (QString &keyword : suggestion.keywords)
        keyword = keyword.toLower();
    return suggestion;
}

} // namespace

// The service is held through a QPointer and may disappear first, which is why the operations test
// m_service before using it. The UUID source is a plain reference, so one passed in has to outlive
// the view model.
ProjectsViewModel::ProjectsViewModel(SupabaseService &service, QObject *parent, UuidSource *uuids)
    : QObject(parent)
    , m_service(&service)
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
    // The list is the signed-in account's: another account never sees it, and replies for the old one are
    // dropped (see load).
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this] {
        // Raised before the empty-list check, since a load or create may be in flight even with
        // nothing listed. Those coroutines compare their saved number with this one and leave the
        // new account's list alone when it differs.
        ++m_accountGeneration;
        if (m_projects.isEmpty())
            return;
        m_projects.clear();
        Q_EMIT projectsChanged();
    });
}

std::optional<Project> ProjectsViewModel::project(const std::optional<QUuid> &id) const
{
    // No id is an ordinary question with the answer none, so callers can pass an optional
    // selection straight through. The result is a copy and does not follow later changes to the
    // list.
    if (!id)
        return std::nullopt;
    for (const Project &candidate : m_projects)
        if (candidate.id == *id)
            return candidate;
    return std::nullopt;
}

QCoro::Task<> ProjectsViewModel::load()
{
    QPointer<ProjectsViewModel> self = this;
    // Both the generation and the ticket have to be taken before the first co_await; read
    // afterwards, they would describe the state at the reply and could no longer show that the
    // load is outdated.
    const int generation = m_accountGeneration;
    const LatestLoad::Ticket ticket = m_loads.begin();
    // Marks where this load starts in the list of deletions. If load A starts at 0, project X is
    // deleted and load B then starts at 1, A's reply drops X while B's is left as it is, since B
    // was asked after the delete was confirmed.
    const qsizetype deletionsBefore = m_deletedDuringLoads.size();
    ++m_loadsInFlight;
    setLoading(true);
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    QList<Project> loaded;
    try {
        if (!m_service)
            throw std::runtime_error("the backend gateway is gone");
        ProjectGateway gateway(*m_service);
        QCoro::Task<QList<Project>> fetch = gateway.fetchAllProjects();
        loaded = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (generation != m_accountGeneration) {
        // Asked for another account: neither its list nor its failure is this account's.
    } else if (!m_loads.isLatest(ticket)) {
        // A newer load is on its way: its answer, not this older one, is the list.
    } else if (failure) {
        // m_projects is not touched in this branch, so the user keeps seeing the previous list
        // next to the error.
        const QString description = failureDescription(failure);
        setErrorMessage(description);
        m_log.warning(QString(), QStringLiteral("fetch failed: ") + description);
    } else {
        // A delete confirmed while this reply was on its way must not bring the project back.
        for (qsizetype i = deletionsBefore; i < m_deletedDuringLoads.size(); ++i) {
            const QUuid &deleted = m_deletedDuringLoads.at(i);
            loaded.removeIf([&deleted](const Project &project) { return project.id == deleted; });
        }
        m_projects = std::move(loaded);
        Q_EMIT projectsChanged();
    }
    // The deletions may be emptied only when no load is left, because each running load still
    // holds an index into them. The count falls for outdated and failed loads too; skipping it on
    // one path would keep the list growing.
    if (--m_loadsInFlight == 0)
        m_deletedDuringLoads.clear();
    setLoading(false);
}

QCoro::Task<bool> ProjectsViewModel::deleteProject(QUuid projectId)
{
    QPointer<ProjectsViewModel> self = this;
    std::exception_ptr failure;
    try {
        if (!m_service)
            throw std::runtime_error("the backend gateway is gone");
        PostgrestQuery query = m_service->client().from(QStringLiteral("projects"));
        // The id filter is what confines the delete to one row, so it must be on the query before
        // execute.
        query.remove().eq(QStringLiteral("id"), upperText(projectId));
        QCoro::Task<BackendResponse> sent = query.execute();
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the view model gone there is no list or message to update, but the caller still learns
    // whether the request went through.
    if (!self)
        co_return !failure;
    if (failure) {
        const QString description = failureDescription(failure);
        m_log.warning(QString(), QStringLiteral("delete failed: ") + description);
        setErrorMessage(QStringLiteral("Couldn't delete the project: ") + description);
        co_return false;
    }
    // Noted whether or not the project is listed at the moment, because a reply already on its way
    // may still contain it. With no load running there is nothing to correct, so nothing is
    // stored.
    if (m_loadsInFlight > 0)
        m_deletedDuringLoads.append(projectId);
    const qsizetype removed = m_projects.removeIf([&](const Project &project) { return project.id == projectId; });
    if (removed > 0)
        Q_EMIT projectsChanged();
    co_return true;
}

QCoro::Task<std::optional<Project>> ProjectsViewModel::create(QString name, std::optional<QString> description,
                                                              QStringList keywords, QString color, QString emoji,
                                                              bool isHidden)
{
    QPointer<ProjectsViewModel> self = this;
    // Creating needs an owner, so a missing service and a signed-out user end the same way, before
    // any request is sent or an id is drawn.
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId) {
        setErrorMessage(QStringLiteral("Not signed in"));
        co_return std::nullopt;
    }
    const int generation = m_accountGeneration;
    const QDateTime now = m_service->clock().now();
    Project draft;
    // The same project asked for again after a failure keeps its id: a create carried out whose answer
    // was lost then finds its own row instead of making a second one.
    const QString pendingKey = name.trimmed();
    // One pending name is remembered. If "Garden" fails, a second try with "Garden " trims to the
    // same key and sends the same id; "Garden 2" draws a new id and replaces the remembered pair.
    if (!m_pendingCreate || m_pendingCreate->first != pendingKey)
        m_pendingCreate = qMakePair(pendingKey, m_uuids.next());
    draft.id = m_pendingCreate->second;
    draft.userId = upperText(*userId);
    draft.name = std::move(name);
    draft.description = std::move(description);
    draft.keywords = std::move(keywords);
    draft.color = std::move(color);
    draft.emoji = std::move(emoji);
    draft.isHidden = isHidden;
    // Both stamps come from one reading of the clock, so a new project starts with equal creation
    // and update times.
    draft.createdAt = now;
    draft.updatedAt = now;

    std::exception_ptr failure;
    std::optional<Project> created;
    try {
        const std::optional<ProjectDB> row = ProjectDB::initFromProject(draft);
        if (!row)
            throw std::runtime_error("The project has no owner.");
        PostgrestQuery query = m_service->client().from(projectRowsTable);
        query.insert(row->toJson()).select().single();
        QCoro::Task<BackendResponse> sent = query.execute();
        const BackendResponse response = co_await std::move(sent);
        // Checked inside the try as well, because the next line needs the service's clock, which
        // may have gone during the wait.
        if (!self || !m_service)
            co_return std::nullopt;
        created = Project::initFromDB(singleRow(response.json()), m_service->clock());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_service)
        co_return std::nullopt;
    // This second request stands outside the handler above because C++ does not allow co_await
    // inside a catch block. Only a conflict leads here; other failures are reported as they are.
    if (isCreateConflict(failure)) {
        // Its own row, made by an earlier send of this create, is the project created; unreadable, the
        // conflict stands.
        try {
            PostgrestQuery query = m_service->client().from(projectRowsTable);
            query.select().eq(QStringLiteral("id"), lowerText(draft.id)).limit(1);
            QCoro::Task<BackendResponse> reading = query.execute();
            const BackendResponse response = co_await std::move(reading);
            if (!self || !m_service)
                co_return std::nullopt;
            const Json rows = response.json();
            if (rows.is_array() && rows.size() == 1) {
                Project stored = Project::initFromDB(ProjectDB::fromJson(rows[0]), m_service->clock());
                // The row counts as this create's own only if it belongs to the same user. Case is
                // ignored because draft.userId was written in upper case, while the stored text
                // may use the other.
                if (stored.userId.compare(draft.userId, Qt::CaseInsensitive) == 0) {
                    created = std::move(stored);
                    // Dropping the failure turns the conflict into a success, and the code below
                    // then treats the stored row like a fresh insert.
                    failure = nullptr;
                }
            }
        } catch (...) {
        }
        if (!self)
            co_return std::nullopt;
    }
    // Forgetting the id after a success lets the user make a second project with the same name;
    // kept, it would send the first one's id again. After a failure it stays for the retry.
    if (!failure)
        m_pendingCreate.reset();
    if (failure) {
        const QString description = failureDescription(failure);
        setErrorMessage(createFailedPrefix + description);
        m_log.warning(QString(), QStringLiteral("create failed: ") + description);
        co_return std::nullopt;
    }
    // Created for an account that has signed out since: not this list's project.
    if (generation != m_accountGeneration)
        co_return std::nullopt;
    clearErrorStartingWith(createFailedPrefix);
    // The backend's copy is listed, not the draft, so values the server changed are shown. The
    // front is where a most-recently-updated-first order puts a new project.
    m_projects.prepend(*created);
    Q_EMIT projectsChanged();
    co_return created;
}

// Goes to the backend each time and alters neither the list nor errorMessage; a failed read is
// logged and gives the same none as a missing project.
QCoro::Task<std::optional<Project>> ProjectsViewModel::fetchProject(QUuid projectId)
{
    if (!m_service)
        co_return std::nullopt;
    try {
        ProjectGateway gateway(*m_service);
        QCoro::Task<std::optional<Project>> reading = gateway.fetchProject(projectId);
        co_return co_await std::move(reading);
    } catch (...) {
        m_log.warning(QString(), QStringLiteral("fetch of one project failed: ") + failureDescription(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Project>> ProjectsViewModel::update(QUuid projectId, ProjectChanges changes)
{
    QPointer<ProjectsViewModel> self = this;
    const int generation = m_accountGeneration;
    std::exception_ptr failure;
    std::optional<Project> stored;
    // Runs until either stored or failure is set. A pass that sets neither is a write refused
    // because the row had moved on, and it starts over with a fresh read. With maxUpdateAttempts
    // at 5, a fifth refusal becomes the failure.
    for (int attempt = 1; !stored && !failure; ++attempt) {
        // The version as the server writes it (to the microsecond), so the filter matches it exactly.
        std::optional<QString> version;
        try {
            if (!m_service)
                throw std::runtime_error("the backend gateway is gone");
            QStringList storedKeywords;
            // Only keyword changes depend on what is stored, because they are additions and
            // removals. Other columns are simply overwritten, so a change without keywords skips
            // the read and goes out with no version filter.
            if (!changes.keywords.isEmpty()) {
                PostgrestQuery read = m_service->client().from(projectRowsTable);
                read.select(QStringLiteral("updated_at,keywords")).eq(QStringLiteral("id"), upperText(projectId)).limit(1);
                QCoro::Task<BackendResponse> reading = read.execute();
                const BackendResponse answer = co_await std::move(reading);
                if (!self || !m_service)
                    co_return std::nullopt;
                const Json rows = answer.json();
                if (!rows.is_array() || rows.empty())
                    throw std::runtime_error("The project is no longer there.");
                const JsonReader row(rows.at(0));
                // A missing or null keywords column counts as an empty list, so the additions are
                // applied to nothing instead of failing the save.
                storedKeywords = row.optional<QStringList>("keywords").value_or(QStringList());
                version = row.optional<QString>("updated_at");
            }
            PostgrestQuery query = m_service->client().from(projectRowsTable);
            query.update(changes.toJson(storedKeywords, m_service->clock().now())).eq(QStringLiteral("id"), upperText(projectId));
            // Makes the write conditional: it matches only while updated_at is still the value
            // just read. Without this, keywords saved elsewhere between the read and the write
            // would be overwritten by the merged list.
            if (version)
                query.eq(QStringLiteral("updated_at"), *version);
            query.select();
            QCoro::Task<BackendResponse> sent = query.executeChangingRows();
            const BackendResponse response = co_await std::move(sent);
            if (!self || !m_service)
                co_return std::nullopt;
            const Json rows = response.json();
            if (!rows.is_array() || rows.size() != 1)
                throw std::runtime_error("The server did not answer with exactly one project.");
            Project saved = Project::initFromDB(ProjectDB::fromJson(rows.at(0)), m_service->clock());
            // Guards the list entry below, which is found by projectId and replaced wholesale; a
            // different row would otherwise take its place.
            if (saved.id != projectId)
                throw std::runtime_error("The server answered with another project.");
            stored = std::move(saved);
        } catch (const BackendError &error) {
            // The row moved on between the read and the write: read it again and apply the keywords to that.
            if (error.kind() != BackendErrorKind::noRowChanged || !version || attempt == maxUpdateAttempts)
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return stored;
    if (failure) {
        const QString description = failureDescription(failure);
        setErrorMessage(saveFailedPrefix + description);
        m_log.warning(QString(), QStringLiteral("update failed: ") + description);
        co_return std::nullopt;
    }
    // After a change of account the save still counts and its row is returned, but the list and
    // the error now belong to someone else.
    if (generation == m_accountGeneration) {
        clearErrorStartingWith(saveFailedPrefix);
        for (Project &listed : m_projects) {
            if (listed.id == projectId) {
                // The entry keeps its place even though its update time is now newer; the next
                // load brings the backend's order. A project that is not listed is not added, and
                // no signal is sent.
                listed = *stored;
                Q_EMIT projectsChanged();
                break;
            }
        }
    }
    co_return stored;
}

QCoro::Task<std::optional<ProjectMetaSuggestion>> ProjectsViewModel::suggestMeta(QUuid projectId)
{
    QPointer<ProjectsViewModel> self = this;
    const QString idText = upperText(projectId);
    std::exception_ptr failure;
    std::optional<ProjectMetaSuggestion> suggestion;
    try {
        if (!m_service)
            throw std::runtime_error("the backend gateway is gone");
        QCoro::Task<Json> call = m_service->invokeFunctionJson(QStringLiteral("suggest-project-meta"),
                                                               JsonWriter().set("project_id", idText).take());
        const Json reply = co_await std::move(call);
        suggestion = metaSuggestionFromJson(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The failure is returned to the caller either way; the check only protects the logger,
        // which is a member of the view model.
        if (self)
            m_log.warning(QString(), QStringLiteral("suggestMeta failed for ") + idText + QStringLiteral(": ") +
                                         failureDescription(failure));
        co_return std::nullopt;
    }
    co_return suggestion;
}

void ProjectsViewModel::setLoading(bool loading)
{
    // The signal is sent even when the value stays the same, as when a second load starts during
    // the first, so listeners should read the property and not count signals.
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ProjectsViewModel::clearErrorStartingWith(const QString &prefix)
{
    // An earlier failure of the same kind is over; another kind's (a failed load) still holds.
    if (m_errorMessage && m_errorMessage->startsWith(prefix))
        setErrorMessage(std::nullopt);
}

void ProjectsViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace quorvel
