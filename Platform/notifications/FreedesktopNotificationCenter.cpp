/*
 * Shows notifications through the desktop's notification service on the session bus and keeps
 * those that wait for a time in a schedule. A request without a trigger goes straight to show();
 * the others are stored, and deliverDue() picks out the due ones, marks them in m_showing and arms
 * one timer for the next. Two maps tie a request's identifier to the service's number and that
 * number to what was shown; the schedule saves them for the next run. Scheduled delivery waits for
 * the first setCategories(). Coroutines that use members after a wait check a weak pointer first,
 * as the center may be gone.
 */
#include "notifications/FreedesktopNotificationCenter.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <qcoro/qcorodbuspendingcall.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &centerLog()
{
    static const Logger log(u"Notifications"_s);
    return log;
}

const QString &centerTag()
{
    static const QString tag = u"Notifications"_s;
    return tag;
}

// Errors that mean nobody answers on the name, as opposed to a service that refused.
bool meansNoServer(const QString &errorName)
{
    // Timeouts and missing replies count too, so a scheduled request that meets a hanging service
    // is kept for another try instead of being dropped.
    static const QStringList names = {
        u"org.freedesktop.DBus.Error.ServiceUnknown"_s, u"org.freedesktop.DBus.Error.NameHasNoOwner"_s,
        u"org.freedesktop.DBus.Error.NoReply"_s,        u"org.freedesktop.DBus.Error.Disconnected"_s,
        u"org.freedesktop.DBus.Error.NoServer"_s,       u"org.freedesktop.DBus.Error.Timeout"_s,
        u"org.freedesktop.DBus.Error.TimedOut"_s,       u"org.freedesktop.DBus.Error.Spawn.ChildExited"_s,
        u"org.freedesktop.DBus.Error.Spawn.ExecFailed"_s,
    };
    return names.contains(errorName);
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(Options options, QObject *parent)
    : QObject(parent)
    , m_clock(options.clock)
    , m_bus(options.bus)
    , m_zone(std::move(options.zone))
    , m_applicationIsActive(std::move(options.applicationIsActive))
    , m_schedule(std::move(options.scheduleFile), &options.clock)
    , m_serverWatcher(serviceName, options.bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // Naming the service makes the bus and Qt deliver these only from the name's current owner.
    m_bus.connect(serviceName, objectPath, interfaceName, u"ActionInvoked"_s, this,
                  SLOT(actionInvoked(uint,QString)));
    m_bus.connect(serviceName, objectPath, interfaceName, u"NotificationClosed"_s, this,
                  SLOT(notificationClosed(uint,uint)));
    connect(&m_serverWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &FreedesktopNotificationCenter::serverOwnerChanged);
    // Notifications from an earlier run are taken back at once, so that their actions and removals
    // still work; the check below drops those that came from another service.
    for (const Shown &shown : m_schedule.shown()) {
        m_serverIds.insert(shown.request.identifier, shown.serverId);
        m_shown.insert(shown.serverId, shown);
    }
    if (!m_shown.isEmpty())
        fireAndForget(dropShownOfOtherServices(), centerTag());
    // Due requests wait for setCategories().
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

QTimeZone FreedesktopNotificationCenter::zone() const
{
    return m_zone ? m_zone() : QTimeZone::systemTimeZone();
}

// Any proper reply counts as authorized; what it says isn't looked at.
QCoro::Task<NotificationAuthorizationStatus> FreedesktopNotificationCenter::authorizationStatus()
{
    if (!m_bus.isConnected())
        co_return NotificationAuthorizationStatus::denied;
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             u"GetServerInformation"_s);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage ? NotificationAuthorizationStatus::authorized
                                                         : NotificationAuthorizationStatus::denied;
}

// Asks the user nothing: it only checks that the service answers.
QCoro::Task<bool> FreedesktopNotificationCenter::requestAuthorization()
{
    const NotificationAuthorizationStatus status = co_await authorizationStatus();
    co_return status == NotificationAuthorizationStatus::authorized;
}

QCoro::Task<> FreedesktopNotificationCenter::add(NotificationRequest request)
{
    // An older request of this identifier may be on its way to the service; without its mark,
    // showDue() leaves the newly stored one alone when it resumes.
    m_showing.remove(request.identifier);
    if (!request.trigger) {
        // Shown now; a waiting request of the same identifier is replaced by it.
        removePendingRequests({request.identifier});
        co_await show(std::move(request));
        co_return;
    }
    if (!request.trigger->isValid())
        throw UserNotificationError::invalidTrigger();
    // Stored with the request: the next fire date for a calendar trigger, the time of adding for
    // any other kind.
    QDateTime instant = m_clock.now();
    if (request.trigger->kind() == NotificationTrigger::Kind::calendar) {
        instant = request.trigger->nextFireDate({}, zone());
        if (instant.isValid() && m_schedule.deliveredFor(request.identifier) == instant) {
            // Already shown for this very moment (a zone change or a launch makes the scheduler add it again).
            removePendingRequests({request.identifier});
            co_return;
        }
    }
    const QPointer<FreedesktopNotificationCenter> self(this);
    const std::optional<QDateTime> madeFor = instant;
    co_await m_schedule.put(std::move(request), madeFor);
    // This also arms the timer for the new request, or shows it right away if it is already due.
    if (self)
        deliverDue();
}

QCoro::Task<QList<PendingNotificationRequest>> FreedesktopNotificationCenter::pendingRequests()
{
    QList<PendingNotificationRequest> pending;
    const QTimeZone inForce = zone();
    for (const NotificationRequest &request : m_schedule.requests()) {
        const QDateTime next = m_schedule.fireAt(request, inForce);
        // A request with no further date is still listed, only without a date.
        pending.append({request, next.isValid() ? std::optional<QDateTime>(next) : std::nullopt});
    }
    co_return pending;
}

void FreedesktopNotificationCenter::removePendingRequests(const QStringList &identifiers)
{
    for (const QString &identifier : identifiers)
        m_showing.remove(identifier);
    // The timer may have been set for a request that is now gone.
    if (m_schedule.remove(identifiers) > 0)
        armTimer();
}

void FreedesktopNotificationCenter::removeDeliveredNotifications(const QStringList &identifiers)
{
    for (const QString &identifier : identifiers) {
        const std::optional<uint> id = serverId(identifier);
        if (!id)
            continue;
        // Forgotten before the close call goes out, so the record is cleared even without a bus,
        // and the closing signal that follows finds nothing left to do.
        forgetShown(*id);
        if (!m_bus.isConnected())
            continue;
        QDBusMessage close = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                            u"CloseNotification"_s);
        close << *id;
        m_bus.asyncCall(close);
    }
}

// The first call starts scheduled delivery, because a request shown before the categories are
// known would lack its action buttons. Later calls only replace the list; what is already on
// screen keeps the actions it was sent with.
void FreedesktopNotificationCenter::setCategories(QList<NotificationCategory> categories)
{
    m_categories = std::move(categories);
    const bool first = !m_categoriesRegistered;
    m_categoriesRegistered = true;
    if (first)
        deliverDue();
}

std::optional<uint> FreedesktopNotificationCenter::serverId(const QString &identifier) const
{
    const auto found = m_serverIds.constFind(identifier);
    return found != m_serverIds.cend() ? std::optional<uint>(found.value()) : std::nullopt;
}

void FreedesktopNotificationCenter::deliverDue()
{
    // Nothing is lost by returning: the first setCategories() calls here again.
    if (!m_categoriesRegistered)
        return;
    const QTimeZone inForce = zone();
    QList<std::pair<NotificationRequest, QDateTime>> due;
    for (NotificationRequest &request : m_schedule.due(m_clock.now(), inForce)) {
        // Still waiting for the service since an earlier call; it would be shown twice without
        // this check.
        if (m_showing.contains(request.identifier))
            continue;
        // Must come before the append, which moves the request away.
        const QDateTime at = m_schedule.fireAt(request, inForce);
        due.append({std::move(request), at});
    }
    // Armed before anything is shown, so a slow service doesn't hold up the requests that come
    // later.
    armTimer();
    if (due.isEmpty())
        return;
    // A QCoro task runs from the moment it is called, so all marks must be set before showDue()
    // starts taking them off.
    for (const auto &[request, at] : std::as_const(due))
        m_showing.insert(request.identifier);
    fireAndForget(showDue(std::move(due)), centerTag());
}

// Calendar times are read in the zone in force, so a change can make a request due at once or move
// the next wake-up; both are worked out anew.
void FreedesktopNotificationCenter::timeZoneChanged()
{
    deliverDue();
}

void FreedesktopNotificationCenter::armTimer()
{
    m_timer.reset();
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime> earliest = m_schedule.earliestAfter(now, zone());
    if (!earliest)
        return;
    // A long wait is cut into pieces: when the timer fires early, deliverDue() finds nothing due
    // and arms it again. With a limit of one hour, a request 150 minutes away would take waits of
    // 60, 60 and 30 minutes. A negative distance becomes 0.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*earliest), 0, longestTimerWaitMs);
    m_timer = m_clock.singleShot(Clock::Duration(wait), [this] { deliverDue(); });
}

QCoro::Task<> FreedesktopNotificationCenter::showDue(QList<std::pair<NotificationRequest, QDateTime>> due)
{
    QPointer<FreedesktopNotificationCenter> self(this);
    for (auto &[request, at] : due) {
        const QString identifier = request.identifier;
        bool keep = false;
        bool shown = false;
        try {
            // Passed as a copy, since the request is compared with the stored one afterwards.
            co_await show(request);
            shown = true;
        } catch (const UserNotificationError &error) {
            // Without a service the request waits for the next start, wake or service; a refusal is final.
            keep = error.kind() == UserNotificationErrorKind::noServer;
            if (self)
                centerLog().warning(u"⚠️", u"couldn't show a scheduled notification: "_s + error.sentence());
        }
        if (!self)
            co_return;
        // Only while it is still the request that was due: a remove or a new add took it out meanwhile.
        const bool stillDue = m_showing.remove(identifier) && m_schedule.find(identifier) == request;
        // A refused repeating request is marked as delivered as well, so it waits for its next
        // date instead of being due again at once.
        if (request.trigger && request.trigger->repeats()) {
            // A daily request stays for its next day, counted from now: days missed while nothing ran
            // give one notification, not one each.
            if (stillDue && !keep)
                m_schedule.markDelivered(identifier, m_clock.now());
            continue;
        }
        // This doesn't depend on stillDue: add() compares the moment kept here with a new
        // request's date to avoid showing it twice. A notification the delegate chose not to
        // present counts as shown too.
        if (shown && at.isValid())
            m_schedule.markDelivered(identifier, at);
        // A single request leaves the schedule once it was shown or refused; only a missing
        // service keeps it.
        if (stillDue && !keep)
            m_schedule.remove({identifier});
    }
    // The timer set by deliverDue() didn't know the next dates of the repeating requests marked
    // above.
    armTimer();
}

QCoro::Task<> FreedesktopNotificationCenter::show(NotificationRequest request)
{
    QPointer<FreedesktopNotificationCenter> self(this);
    bool playsSound = request.content.playsSound;
    // The delegate is asked only while the application is active; without a function to tell, it
    // counts as inactive.
    if (m_applicationIsActive && m_applicationIsActive() && delegate()) {
        const NotificationPresentationOptions options = delegate()->willPresent(request);
        // Returning without an error makes showDue() treat the request as delivered.
        if (!options.testAnyFlags(NotificationPresentation::banner | NotificationPresentation::list))
            co_return;
        // The delegate can take the sound away but can't add one the request didn't ask for.
        playsSound = playsSound && options.testFlag(NotificationPresentation::sound);
    }
    if (!m_bus.isConnected())
        throw UserNotificationError::noServer();

    // A flat list of pairs, key first and label second: one action "reply" titled "Reply" gives
    // four strings together with the default pair.
    QStringList actions;
    const auto category = std::find_if(m_categories.cbegin(), m_categories.cend(), [&](const NotificationCategory &kept) {
        return kept.identifier == request.content.categoryIdentifier;
    });
    if (category != m_categories.cend()) {
        for (const NotificationAction &action : category->actions)
            actions << action.identifier << action.title;
    }
    actions << NotificationResponse::defaultActionIdentifier << defaultActionLabel;
    QVariantMap hints{{u"desktop-entry"_s, desktopEntry}};
    if (playsSound)
        hints.insert(u"sound-name"_s, soundName);
    // The service expects a byte here; a plain int would travel as another D-Bus type.
    if (request.content.interruptionLevel == NotificationInterruptionLevel::timeSensitive)
        hints.insert(u"urgency"_s, QVariant::fromValue(uchar(2)));

    const QString body = co_await bodyText(request.content.body);
    if (!self)
        co_return;
    // Looked up after the wait, so the number is current. 0 asks for a new notification, any other
    // number replaces that one in place.
    const uint replaces = serverId(request.identifier).value_or(0);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, u"Notify"_s);
    // The types must match the service's signature, hence the explicit qint32; -1 leaves the time
    // on screen to the service.
    call << applicationName << replaces << QString() << request.content.title << body << actions << hints
         << qint32(-1);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // The kind decides what showDue() does next: noServer keeps the request for another try,
        // refused ends it.
        if (meansNoServer(reply.errorName()))
            throw UserNotificationError::noServer();
        throw UserNotificationError::refused(reply.errorMessage());
    }
    const uint id = reply.arguments().constFirst().toUInt();
    // The service may answer with a new number instead of reusing the old one: if 7 was to be
    // replaced and 9 comes back, the record of 7 goes before 9 is entered.
    if (const std::optional<uint> previous = serverId(request.identifier); previous && *previous != id)
        forgetShown(*previous);
    QStringList actionKeys;
    // Keys sit at the even positions; actionInvoked() accepts only these.
    for (qsizetype index = 0; index < actions.size(); index += 2)
        actionKeys << actions.at(index);
    m_serverIds.insert(request.identifier, id);
    // The sender's bus name is kept so that a later run can tell whether the number still belongs
    // to the same service. The request is moved here, so its identifier had to be used before.
    m_shown.insert(id, Shown{id, reply.service(), std::move(request), std::move(actionKeys)});
    saveShown();
}

QCoro::Task<QString> FreedesktopNotificationCenter::bodyText(QString body)
{
    if (body.isEmpty())
        co_return body;
    // Asked once and remembered until the service's owner changes.
    if (!m_bodyMarkup) {
        QPointer<FreedesktopNotificationCenter> self(this);
        const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                                 u"GetCapabilities"_s);
        const QDBusPendingCall pending = m_bus.asyncCall(call);
        const QDBusMessage reply = co_await pending;
        if (!self)
            co_return body;
        m_bodyMarkup = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                       && reply.arguments().constFirst().toStringList().contains(u"body-markup"_s);
    }
    // Our bodies are plain text: where the service reads markup, "<" and "&" must stay characters.
    co_return *m_bodyMarkup ? body.toHtmlEscaped() : body;
}

void FreedesktopNotificationCenter::forgetShown(uint id)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return;
    const QString identifier = shown->request.identifier;
    // The identifier may already stand for a newer number, and that link must survive.
    if (m_serverIds.value(identifier) == id)
        m_serverIds.remove(identifier);
    m_shown.erase(shown);
    saveShown();
}

void FreedesktopNotificationCenter::saveShown()
{
    m_schedule.setShown(m_shown.values());
}

// Ids kept from an earlier run belong to the service that gave them; a restarted one gives them to others.
QCoro::Task<> FreedesktopNotificationCenter::dropShownOfOtherServices()
{
    QPointer<FreedesktopNotificationCenter> self(this);
    const QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"GetNameOwner"_s)
                              << serviceName;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    // An error reply, as when nobody holds the name, leaves no owner to match, so entries with a
    // recorded owner are dropped.
    const QString owner = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                              ? reply.arguments().constFirst().toString()
                              : QString();
    // Loops over a copy, because forgetShown() erases from m_shown.
    const QList<Shown> kept = m_shown.values();
    for (const Shown &shown : kept) {
        if (shown.owner != owner)
            forgetShown(shown.serverId);
    }
}

void FreedesktopNotificationCenter::actionInvoked(uint id, const QString &actionKey)
{
    const auto shown = m_shown.constFind(id);
    // The service may announce actions on other programs' notifications as well, so both the
    // number and the key must be ones that were sent from here.
    if (shown == m_shown.cend() || !shown->actionKeys.contains(actionKey))
        return;
    UserNotificationCenterDelegate *answerTo = delegate();
    if (!answerTo)
        return;
    // The response carries its own copy of the request, as the record can be forgotten while the
    // delegate is still working.
    fireAndForget(answerTo->didReceive(NotificationResponse{shown->request, actionKey}), centerTag());
}

void FreedesktopNotificationCenter::notificationClosed(uint id, uint /*reason*/)
{
    forgetShown(id);
}

void FreedesktopNotificationCenter::serverOwnerChanged(const QString & /*service*/, const QString & /*oldOwner*/,
                                                       const QString &newOwner)
{
    // Ids belong to the service that gave them; a new one may give the same numbers to others.
    m_shown.clear();
    m_serverIds.clear();
    saveShown();
    // The next service may treat markup differently, so it is asked again.
    m_bodyMarkup.reset();
    // Requests kept for want of a service get their next try here; an empty owner means the
    // service has just left.
    if (!newOwner.isEmpty())
        deliverDue();
}

} // namespace quorvel
