/*
 * Runs profile reads and keeps one failure sentence per service, held by a child object of the
 * service that the notices find by name. A finished read passes its outcome to that holder through
 * setSentence, and the notices relay the holder's changed signal as their own. The running count
 * and the read number stay with each notice, so busy speaks only for its own reads.
 */
#include "ProfileReadNotice.h"

#include "account/ProfileGateway.h"
#include "gateway/LoadFailure.h"
#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const Logger &profileReadLog()
{
    static const Logger logger(u"ProfileRead"_s);
    return logger;
}

// The read holds its own gateway, so a view gone meanwhile takes nothing away from it.
QCoro::Task<> readPublishedProfile(QPointer<SupabaseService> service)
{
    if (!service)
        co_return;
    auto profiles = std::make_shared<ProfileGateway>(*service);
    QCoro::Task<> load = profiles->loadUserProfileOrThrow();
    co_await std::move(load);
}

} // namespace

ProfileReadNotice::ProfileReadNotice(SupabaseService &service, QObject *parent)
    : ProfileReadNotice(service, [gateway = QPointer<SupabaseService>(&service)] { return readPublishedProfile(gateway); }, parent)
{
}

ProfileReadNotice::ProfileReadNotice(SupabaseService &service, ReadProfile read, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_holder(holderOf(service))
    , m_read(std::move(read))
{
    connect(m_holder, &ProfileReadNotice::changed, this, &ProfileReadNotice::changed);
    // Whoever read it (the sign-in's own load, another page's write), a published profile is a read one.
    connect(&service, &SupabaseService::userProfileChanged, this, [this] {
        if (hasProfile())
            Q_EMIT profileRead();
    });
}

ProfileReadNotice::ProfileReadNotice(SupabaseService &service, Holder, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_holder(this)
{
    // The name must match the one holderOf searches for; without it each new notice would make a
    // holder of its own and the sentence would no longer be shared.
    setObjectName(u"profileReadHolder"_s);
    // Another account's failure says nothing of this one's profile.
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this] { setSentence({}); });
    connect(&service, &SupabaseService::userProfileChanged, this, [this] {
        if (hasProfile())
            setSentence({});
    });
}

ProfileReadNotice *ProfileReadNotice::holderOf(SupabaseService &service)
{
    if (auto *holder = service.findChild<ProfileReadNotice *>(u"profileReadHolder"_s, Qt::FindDirectChildrenOnly))
        return holder;
    return new ProfileReadNotice(service, Holder{}, &service);
}

// A profile held under another id than the signed-in user's counts as none, and so does a missing
// user.
bool ProfileReadNotice::hasProfile() const
{
    const std::optional<QUuid> userId = m_service.currentUserId();
    const std::optional<UserProfile> &profile = m_service.userProfile();
    return userId && profile && profile->id == *userId;
}

void ProfileReadNotice::setSentence(QString sentence)
{
    // Forwarding ends after one step, since the holder's m_holder is itself.
    if (m_holder != this) {
        m_holder->setSentence(std::move(sentence));
        return;
    }
    if (sentence == m_sentence)
        return;
    m_sentence = std::move(sentence);
    Q_EMIT changed();
}

QCoro::Task<bool> ProfileReadNotice::read()
{
    QPointer<ProfileReadNotice> self(this);
    // Of two overlapping reads numbered 1 and 2, the first finds m_started at 2, leaves the
    // sentence alone and returns false; m_running falls from 2 to 1, so busy holds until both end.
    const quint64 started = ++m_started;
    const std::optional<QUuid> userId = m_service.currentUserId();
    ++m_running;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<> reading = m_read();
        co_await std::move(reading);
    } catch (...) {
        // Only stored here: this object may be gone by now, so the failure is handled after the
        // check of self.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    --m_running;
    // A newer read, or another account, decides.
    const bool current = started == m_started && m_service.currentUserId() == userId;
    if (current) {
        if (failure)
            setSentence(reportLoadFailure(profileReadLog(), u"Reading the profile"_s, headline, failure));
        else
            setSentence({});
    }
    Q_EMIT changed();
    // A read that ended without an error but left no matching profile still answers false.
    co_return current && !failure && hasProfile();
}

void ProfileReadNotice::retry()
{
    if (busy())
        return;
    fireAndForget(read(), u"ProfileReadNotice.retry"_s);
}

} // namespace quorvel
