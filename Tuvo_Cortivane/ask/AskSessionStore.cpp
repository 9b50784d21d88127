/*
 * Hands out one live chat model per scope for the signed-in account and keeps their content in an
 * archive that is read from the file on first need. A request first brings the store in line with
 * the current account, then reuses a live model or builds one and restores its stored messages.
 * Models write back through persist(), which checks the owner again, since the account can change
 * while a chat is still open.
 */
#include "AskSessionStore.h"

#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

AskSessionStore::AskSessionStore(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_clock(collaborators.clock)
    , m_file(std::move(collaborators.file))
    , m_services(std::move(collaborators.services))
{
    connect(&m_gateway, &SupabaseService::isAuthenticatedChanged, this,
            [this] { onSignedInChanged(m_gateway.isAuthenticated()); });
    // The signal reports only later changes, so a session that is already signed in has to be
    // noted by hand.
    onSignedInChanged(m_gateway.isAuthenticated());
}

AskSessionStore::~AskSessionStore()
{
    // The models are children of this object and would otherwise be deleted by the QObject base,
    // after the store's own members are gone. Here they are abandoned while those members still
    // exist.
    dropLiveModels();
}

AskSessionStore *AskSessionStore::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the singleton and delete it along with itself, though
    // C++ code still uses it.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void AskSessionStore::onSignedInChanged(bool signedIn)
{
    if (signedIn) {
        m_hasBeenAuthenticated = true;
        return;
    }
    // False before the session is restored at launch is no sign-out.
    if (!m_hasBeenAuthenticated)
        return;
    // Cleared so that one sign-out is handled once: of the reports false, true, false, false only
    // the third gets here.
    m_hasBeenAuthenticated = false;
    handleSignOut();
}

void AskSessionStore::dropLiveModels()
{
    for (AskDodorViewModel *model : std::as_const(m_liveModels)) {
        model->abandon();
        // A screen may still show it until the event loop turns.
        model->deleteLater();
    }
    m_liveModels.clear();
}

void AskSessionStore::handleSignOut()
{
    dropLiveModels();
    m_archive.reset();
    m_accountId.reset();
    if (m_file)
        m_file->remove();
}

std::optional<QString> AskSessionStore::signedInAccount() const
{
    if (const std::optional<QUuid> id = m_gateway.currentUserId())
        return lowerText(*id);
    return std::nullopt;
}

void AskSessionStore::syncAccount()
{
    const std::optional<QString> account = signedInAccount();
    if (account == m_accountId)
        return;
    // Live chats and the cached archive belong to the old account, so both go before the new id is
    // stored. The file stays; loadArchive sorts it out.
    dropLiveModels();
    m_archive.reset();
    m_accountId = account;
}

AskSessionArchive &AskSessionStore::loadArchive(const QString &accountId)
{
    // The returned reference points into m_archive and is dead after the next reset, so callers
    // must not hold it across syncAccount().
    if (m_archive && m_archive->userId == accountId.toLower())
        return *m_archive;
    const std::optional<QByteArray> bytes = m_file ? m_file->read() : std::nullopt;
    AskSessionArchive archive = AskSessionArchive::decodeForAccount(bytes, accountId);
    // Pruned before the check below, so a file whose sessions have all expired counts as empty and
    // is removed.
    archive.prune(m_clock.now());
    // Another account's file, an expired or an unreadable one.
    if (bytes && archive.sessions.isEmpty())
        m_file->remove();
    m_archive = std::move(archive);
    return *m_archive;
}

void AskSessionStore::writeArchive(const AskSessionArchive &archive)
{
    if (m_file)
        m_file->write(archive);
}

AskDodorViewModel *AskSessionStore::model(std::optional<QUuid> projectId, std::optional<QString> projectName,
                                          const QSet<QUuid> &pinnedEntryIds)
{
    syncAccount();
    // The name is not part of the key: a renamed project finds the same live chat, which then
    // takes the new name.
    const QString key = AskSessionScope::make(projectId, pinnedEntryIds).key();
    if (AskDodorViewModel *live = m_liveModels.value(key)) {
        live->updateProjectName(projectName);
        return live;
    }
    // Stays empty when nobody is signed in, and the chat then starts without messages.
    std::optional<AskSession> stored;
    if (m_accountId)
        stored = loadArchive(*m_accountId).session(key, m_clock.now());

    AskDodorServices services = m_services ? m_services() : AskDodorServices{};
    // Replaces whatever the factory set, while the clock is filled in only if the factory left it
    // out.
    services.persist = [this](AskDodorViewModel &chat) { persist(chat); };
    if (!services.clock)
        services.clock = &m_clock;
    auto *model = new AskDodorViewModel(projectId, std::move(projectName), pinnedEntryIds, m_accountId,
                                        std::move(services), this);
    // m_liveModels holds bare pointers, so the QML garbage collector must not delete a model that
    // was handed to a view.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    if (stored)
        model->restore(stored->messages, stored->sourcesByMessage());
    m_liveModels.insert(key, model);
    return model;
}

AskDodorViewModel *AskSessionStore::model(const QString &projectId, const QString &projectName,
                                          const QStringList &pinnedEntryIds)
{
    std::optional<QUuid> project;
    // Text that is no UUID counts as no project; the loop below likewise skips such pinned ids,
    // and the set drops duplicates.
    if (const QUuid id = QUuid::fromString(projectId); !id.isNull())
        project = id;
    QSet<QUuid> pinned;
    for (const QString &text : pinnedEntryIds) {
        if (const QUuid id = QUuid::fromString(text); !id.isNull())
            pinned.insert(id);
    }
    return model(project, projectName.isEmpty() ? std::nullopt : std::optional(projectName), pinned);
}

void AskSessionStore::persist(AskDodorViewModel &model)
{
    // A chat begun without an account has no owner and is not stored.
    const std::optional<QString> owner = model.ownerAccountId();
    if (!owner)
        return;
    // A chat of an earlier account is never written.
    if (signedInAccount() != owner)
        return;
    // The account is settled before the archive is fetched: a sync afterwards could reset the
    // archive behind the reference.
    syncAccount();
    AskSessionArchive &archive = loadArchive(*owner);
    const QDateTime now = m_clock.now();
    // One time serves both as the session's stamp and as the current time for upsert, so the two
    // can't differ.
    archive.upsert(AskSession{model.scope().key(), model.messages(), AskSession::storedSources(model.sourcesByMessage()), now},
                   now);
    writeArchive(archive);
}

} // namespace quorvel
