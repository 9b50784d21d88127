/*
 * Drives a type-ahead people search and the two actions that follow from it: connecting to a hit,
 * or e-mailing an invite when nobody is found. Typing goes through setQuery, which numbers each
 * change and starts a delayed search; only the search holding the latest number may touch the
 * results. Actions run as coroutines that keep their own guarded pointers, since the section or
 * the service may be gone when an await returns. Their outcome leaves as signals, with messages
 * cleared first and one outcome reported afterwards.
 */
#include "PeopleSearchSectionState.h"

#include "PeopleRowValues.h"
#include "sharing/CollaborationService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "teams/TeamRecords.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

PeopleSearchSectionState::PeopleSearchSectionState(CollaborationService &collaboration, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_collaboration(&collaboration)
    , m_clock(clock)
{
    // A hit's control follows the user's connections and sent requests, whoever changed them.
    connect(&collaboration, &CollaborationService::collaboratorsChanged, this, &PeopleSearchSectionState::resultsChanged);
    connect(&collaboration, &CollaborationService::sentInvitationsChanged, this, &PeopleSearchSectionState::resultsChanged);
}

PeopleSearchSectionState::~PeopleSearchSectionState()
{
    // Makes the number held by a waiting search stale, as a changed query does.
    ++m_searchGeneration;
}

void PeopleSearchSectionState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // With "an" typed and "ann" 100 ms later, search 1 wakes at 300 ms, finds the number at 2 and
    // stops; search 2 asks the service at 400 ms.
    const quint64 generation = ++m_searchGeneration;
    Q_EMIT queryChanged();
    Q_EMIT inviteChanged();
    const QString trimmed = query.trimmed();
    // Counted after trimming, so " a " is one character and clears the hits at once. Searching
    // must be reset here too, because the search just outdated returns without doing it.
    if (trimmed.size() < minimumQueryLength) {
        setResults({});
        setSearching(false);
        return;
    }
    fireAndForget(runSearch(this, generation, trimmed), u"PeopleSearchSection.search"_s);
}

QCoro::Task<> PeopleSearchSectionState::runSearch(QPointer<PeopleSearchSectionState> self, quint64 generation,
                                                  QString text)
{
    co_await m_clock.sleep(searchDelay);
    // self is tested first, as the other two operands read members of an object that may have been
    // destroyed during the sleep.
    if (!self || generation != m_searchGeneration || !m_collaboration)
        co_return;
    setSearching(true);
    QList<UserSearchResult> found = co_await m_collaboration->searchUsers(text);
    // A later key, a cleared field or the page's end: this answer is no longer wanted.
    if (!self || generation != m_searchGeneration)
        co_return;
    // Results go in before searching ends: the other way round, an old empty list could briefly
    // offer an invite although hits had arrived.
    setResults(std::move(found));
    setSearching(false);
}

void PeopleSearchSectionState::setResults(QList<UserSearchResult> results)
{
    m_results = std::move(results);
    Q_EMIT resultsChanged();
    Q_EMIT inviteChanged();
}

void PeopleSearchSectionState::setSearching(bool searching)
{
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    Q_EMIT isSearchingChanged();
    Q_EMIT inviteChanged();
}

QVariantList PeopleSearchSectionState::results() const
{
    QVariantList rows;
    for (const UserSearchResult &hit : m_results) {
        QVariantMap row = peopleRowValues(hit.id, hit.displayName(), hit.subtitle(), hit.initials());
        // The first match wins: a hit listed as connected or requested shows that even while its
        // id is still busy.
        QString control = u"connect"_s;
        if (m_collaboration && m_collaboration->isCollaborator(hit.id))
            control = u"connected"_s;
        else if (m_collaboration && m_collaboration->hasSentInvitation(hit.id))
            control = u"requested"_s;
        else if (m_busyUserIds.contains(hit.id))
            control = u"busy"_s;
        row.insert(u"control"_s, control);
        rows.append(row);
    }
    return rows;
}

bool PeopleSearchSectionState::looksLikeEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(u'@') || trimmed.startsWith(u'@') || trimmed.endsWith(u'@'))
        return false;
    const QStringList pieces = trimmed.split(u'@', Qt::SkipEmptyParts);
    return !pieces.isEmpty() && pieces.constLast().contains(u'.');
}

bool PeopleSearchSectionState::showsInvite() const
{
    // Rests on three values, which is why setQuery, setResults and setSearching each emit
    // inviteChanged.
    return !m_isSearching && m_results.isEmpty() && looksLikeEmail(m_query);
}

QString PeopleSearchSectionState::inviteTitle() const
{
    return m_query + u" isn't on Tuvo yet"_s;
}

void PeopleSearchSectionState::connectWith(const QString &userId)
{
    const QUuid id = QUuid::fromString(userId);
    for (const UserSearchResult &hit : std::as_const(m_results)) {
        if (hit.id == id && !m_busyUserIds.contains(id)) {
            // The hit is passed by value, so a newer search may replace m_results while the
            // request is under way.
            fireAndForget(runConnect(this, hit), u"PeopleSearchSection.connect"_s);
            return;
        }
    }
}

QCoro::Task<> PeopleSearchSectionState::runConnect(QPointer<PeopleSearchSectionState> self, UserSearchResult hit)
{
    QPointer<CollaborationService> collaboration = m_collaboration;
    if (!collaboration)
        co_return;
    m_busyUserIds.insert(hit.id);
    Q_EMIT resultsChanged();
    Q_EMIT messagesCleared();
    std::optional<QString> failure;
    try {
        co_await collaboration->sendInvitation(hit.id);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Reloaded before the busy mark is lifted, so the row can go to "requested" without first
    // falling back to "connect". This needs only the service and runs even if the section has
    // gone.
    if (!failure && collaboration)
        co_await collaboration->loadSentInvitations();
    if (!self)
        co_return;
    if (failure)
        Q_EMIT failed(*failure);
    else
        Q_EMIT succeeded(u"Request sent to "_s + hit.displayName() + u"."_s);
    m_busyUserIds.remove(hit.id);
    Q_EMIT resultsChanged();
}

void PeopleSearchSectionState::invite()
{
    if (m_isInviting)
        return;
    fireAndForget(runInvite(this, m_query.trimmed()), u"PeopleSearchSection.invite"_s);
}

QCoro::Task<> PeopleSearchSectionState::runInvite(QPointer<PeopleSearchSectionState> self, QString address)
{
    QPointer<CollaborationService> collaboration = m_collaboration;
    if (!collaboration)
        co_return;
    m_isInviting = true;
    Q_EMIT inviteChanged();
    Q_EMIT messagesCleared();
    std::optional<QString> failure;
    try {
        co_await collaboration->inviteByEmail(address, InviteContextType::connection, std::nullopt, std::nullopt);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_isInviting = false;
    Q_EMIT inviteChanged();
    if (failure) {
        Q_EMIT failed(*failure);
        co_return;
    }
    Q_EMIT succeeded(u"Invite sent to "_s + address + u"."_s);
    // Also outdates a search still pending for the invited address.
    setQuery(QString());
    setResults({});
}

} // namespace quorvel
