/*
 * Decides how a notification is shown in the foreground and what follows when the user answers
 * one. An answer passes along a chain of receivers; the first that recognises it takes it over
 * together with its completion, and the remote receiver takes whatever is left. Handlers, routing
 * and changes to pending state caused by an answer go through onMainThread(), guarded by QPointer
 * because the target may be destroyed before the queued work runs. Some of that state outlives the
 * answer, so that code asking later can still find a tap or a meeting to record.
 */
#include "localnotifications/NotificationDelegate.h"

#include "analytics/NotificationAnalytics.h"
#include "inbox/NotificationRouter.h"
#include "localnotifications/NotificationIdentifiers.h"
#include "support/AsyncSettle.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &delegateLog()
{
    static const Logger log(u"Notification"_s);
    return log;
}

void logLine(const QString &message)
{
    delegateLog().info(u"⏰", message);
}

// On the main thread, on a later turn of its event loop: the centre's call does not wait for it.
void onMainThread(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

// A host handler that calls its completion twice still completes the answer once.
NotificationDelegate::Completion callableOnce(NotificationDelegate::Completion completion)
{
    // Shared by every copy of the returned callable; exchange() lets just one call through even
    // when two threads complete at once.
    auto called = std::make_shared<std::atomic_bool>(false);
    return [called, completion = std::move(completion)] {
        if (!called->exchange(true) && completion)
            completion();
    };
}

// The default action and any unknown button both read as a tap. A dismissal would too, so the
// caller filters it out first.
MeetingAlertAction meetingAlertAction(const QString &actionIdentifier)
{
    if (actionIdentifier == NotificationActions::meetingRecord)
        return MeetingAlertAction::record;
    if (actionIdentifier == NotificationActions::meetingNotetaker)
        return MeetingAlertAction::notetaker;
    if (actionIdentifier == NotificationActions::meetingJoin)
        return MeetingAlertAction::join;
    return MeetingAlertAction::tap;
}

std::optional<QString> textIn(const QVariantMap &userInfo, const QString &key)
{
    // A missing key yields an invalid QVariant, whose type is not QString, so absence and a wrong
    // type give the same answer.
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

NotificationDelegate::NotificationDelegate(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_analytics(collaborators.analytics)
    , m_router(collaborators.router)
    , m_notifications(collaborators.notifications)
    , m_clock(collaborators.clock)
{
}

NotificationDelegate &NotificationDelegate::shared()
{
    // Allocated once and never deleted, so its destructor does not run during static teardown at
    // exit.
    static NotificationDelegate *const instance = new NotificationDelegate(
        {NotificationAnalytics::shared(), NotificationRouter::shared(), NotificationCenter::shared(), Clock::system()});
    return *instance;
}

void NotificationDelegate::setPendingCarryoverType(std::optional<CarryoverType> type)
{
    // Both signals go out even when the value is unchanged, so setting the same type again still
    // notifies listeners.
    Q_EMIT pendingCarryoverTypeAboutToChange();
    m_pendingCarryoverType = type;
    Q_EMIT pendingCarryoverTypeChanged();
}

void NotificationDelegate::setShouldShowCarryoverPrompt(bool show)
{
    Q_EMIT shouldShowCarryoverPromptAboutToChange();
    m_shouldShowCarryoverPrompt = show;
    Q_EMIT shouldShowCarryoverPromptChanged();
}

std::optional<MeetingAlertPayload> NotificationDelegate::takePendingMeetingRecordPayload()
{
    return std::exchange(m_pendingMeetingRecordPayload, std::nullopt);
}

bool NotificationDelegate::hasRecentActivationNudgeTap(const QDateTime &now, double windowSeconds)
{
    if (!m_pendingActivationNudgeTapAt)
        return false;
    // The limit is inclusive: with a window of 30, a tap 30.000 s ago counts and one 30.001 s ago
    // does not. An expired tap is forgotten here, so a later call with a longer window cannot
    // bring it back.
    if (double(m_pendingActivationNudgeTapAt->msecsTo(now)) / 1000.0 <= windowSeconds)
        return true;
    clearActivationNudgeTap();
    return false;
}

void NotificationDelegate::clearActivationNudgeTap()
{
    m_pendingActivationNudgeTapAt.reset();
    m_pendingActivationNudgeID.reset();
}

NotificationPresentationOptions NotificationDelegate::willPresent(const NotificationRequest &request)
{
    logLine(u"Received notification in foreground: "_s + request.identifier);
    // Recorded before the type check, so the delivery counts even when the empty options below
    // show nothing.
    m_analytics.recordDelivered(NotificationAnalytics::analyticsType(request.identifier));
    if (textIn(request.content.userInfo, u"type"_s) == u"actions_ready"_s)
        return {};
    return NotificationPresentation::banner | NotificationPresentation::sound;
}

QCoro::Task<> NotificationDelegate::didReceive(NotificationResponse response)
{
    // The completion may run before the await, as for a check-in, or later from the event loop, as
    // for a meeting alert; the shared settlement stays alive for whichever side comes last.
    auto completed = std::make_shared<Settlement<bool>>();
    receive(response, [completed] { completed->succeed(true); });
    co_await Settlement<bool>::result(completed);
}

void NotificationDelegate::receive(const NotificationResponse &response, Completion completion)
{
    const Completion complete = callableOnce(std::move(completion));
    logLine(u"User responded to notification: "_s + response.actionIdentifier);
    logLine(u"Category: "_s + response.request.content.categoryIdentifier + u", id: "_s + response.request.identifier);
    // The order matters: a receiver that returns true has taken on calling complete, so the ones
    // after it must not see the response. A map that holds both a valid meeting alert and a
    // check-in type is handled as a meeting alert.
    if (receivedMeetingAlert(response, complete) || receivedTaskReminder(response, complete)
        || receivedActivationNudge(response, complete) || receivedCheckIn(response, complete))
        return;
    receivedRemote(response, complete);
}

void NotificationDelegate::record(const QString &requestIdentifier, const QString &action)
{
    m_analytics.recordInteracted(NotificationAnalytics::analyticsType(requestIdentifier), action);
}

bool NotificationDelegate::receivedMeetingAlert(const NotificationResponse &response, const Completion &complete)
{
    const std::optional<MeetingAlertPayload> payload = MeetingAlertPayload::fromUserInfo(response.request.content.userInfo);
    if (!payload)
        return false;
    if (response.actionIdentifier == NotificationResponse::dismissActionIdentifier) {
        record(response.request.identifier, u"dismiss"_s);
        complete();
        return true;
    }
    const MeetingAlertAction action = meetingAlertAction(response.actionIdentifier);
    record(response.request.identifier, u"meeting_"_s + toString(action));
    // The lambda holds copies because the response reference may be gone when it runs. It
    // completes even without a delegate, or didReceive() would keep waiting.
    onMainThread([self = QPointer<NotificationDelegate>(this), action, payload = *payload, complete] {
        if (!self) {
            complete();
            return;
        }
        // Stored before the handler runs, so the payload can be taken from within it, or later
        // when no handler is set.
        if (action == MeetingAlertAction::record)
            self->m_pendingMeetingRecordPayload = payload;
        if (self->m_meetingAlertHandler)
            self->m_meetingAlertHandler(action, payload, complete);
        else
            complete();
    });
    return true;
}

bool NotificationDelegate::receivedTaskReminder(const NotificationResponse &response, const Completion &complete)
{
    const NotificationContent &content = response.request.content;
    // The parser alone decides whether this is a task reminder; a refusal passes the response on
    // with nothing recorded.
    const std::optional<TaskReminderResponse> answer =
        TaskReminderResponse::parse(content.categoryIdentifier, response.actionIdentifier, content.userInfo);
    if (!answer)
        return false;
    record(response.request.identifier, answer->analyticsType());
    onMainThread([self = QPointer<NotificationDelegate>(this), answer = *answer, content, complete] {
        if (self && self->m_taskReminderHandler)
            self->m_taskReminderHandler(answer, content, complete);
        else
            complete();
    });
    return true;
}

bool NotificationDelegate::receivedActivationNudge(const NotificationResponse &response, const Completion &complete)
{
    const QVariantMap &userInfo = response.request.content.userInfo;
    // The key's presence claims the response, whatever its value; an id that is not text is stored
    // as nothing while the tap time is still set.
    if (!userInfo.contains(activationNudgeKey))
        return false;
    // Anything but a tap on the notification itself, a dismissal included, completes without
    // analytics or a pending tap.
    if (response.actionIdentifier != NotificationResponse::defaultActionIdentifier) {
        complete();
        return true;
    }
    record(response.request.identifier, u"tap"_s);
    onMainThread([self = QPointer<NotificationDelegate>(this), nudgeId = textIn(userInfo, activationNudgeKey), complete] {
        if (self) {
            // Id and time are stored before the post, so an observer already finds them when it is
            // told.
            self->m_pendingActivationNudgeID = nudgeId;
            self->m_pendingActivationNudgeTapAt = self->m_clock.now();
            self->m_notifications.post(activationNudgeTapped);
        }
        complete();
    });
    return true;
}

bool NotificationDelegate::receivedCheckIn(const NotificationResponse &response, const Completion &complete)
{
    const std::optional<QString> raw = textIn(response.request.content.userInfo, carryoverTypeKey);
    // An unknown text, such as "Evening" with a capital, leaves the response to the remote
    // receiver.
    const std::optional<CarryoverType> type = raw ? parseCarryoverType(*raw) : std::nullopt;
    if (!type)
        return false;
    logLine(u"Carryover type: "_s + *raw);
    const QString &action = response.actionIdentifier;
    const QString &identifier = response.request.identifier;
    if (action == NotificationResponse::defaultActionIdentifier) {
        logLine(u"User tapped notification - showing prompt"_s);
        showCarryoverPrompt(*type);
        record(identifier, u"tap"_s);
    } else if (action == NotificationActions::carryOver) {
        logLine(u"User selected 'Carry Over All'"_s);
        showCarryoverPrompt(*type);
        record(identifier, u"carry_over"_s);
    } else if (action == NotificationActions::reviewLater) {
        logLine(u"User selected 'Review Later'"_s);
        record(identifier, u"review_later"_s);
    } else if (action == NotificationResponse::dismissActionIdentifier) {
        logLine(u"User dismissed notification"_s);
        record(identifier, u"dismiss"_s);
    } else {
        logLine(u"Unknown action: "_s + action);
        record(identifier, action);
    }
    // Completion does not wait for the prompt, which showCarryoverPrompt() hands to
    // onMainThread().
    complete();
    return true;
}

void NotificationDelegate::receivedRemote(const NotificationResponse &response, const Completion &complete)
{
    const QString &action = response.actionIdentifier;
    if (action == NotificationResponse::defaultActionIdentifier) {
        // A tap without a readable route is still recorded and completed; it just opens nothing.
        if (const std::optional<NotificationRoute> route = NotificationRoute::fromUserInfo(response.request.content.userInfo)) {
            logLine(u"Push tapped - routing to "_s + route->toString());
            onMainThread([router = QPointer<NotificationRouter>(&m_router), route = *route] {
                if (router)
                    router->route(route);
            });
        }
        record(response.request.identifier, u"tap"_s);
    } else if (action == NotificationResponse::dismissActionIdentifier) {
        record(response.request.identifier, u"dismiss"_s);
    } else {
        record(response.request.identifier, action);
    }
    complete();
}

void NotificationDelegate::showCarryoverPrompt(CarryoverType type)
{
    onMainThread([self = QPointer<NotificationDelegate>(this), type] {
        if (!self)
            return;
        // The type is set before the flag and the post goes last, so whoever reacts to either
        // finds the right type in place.
        self->setPendingCarryoverType(type);
        self->setShouldShowCarryoverPrompt(true);
        self->m_notifications.post(showTaskCarryoverPrompt, nullptr, {{carryoverTypeKey, toString(type)}});
        logLine(u"Posted ShowTaskCarryoverPrompt notification"_s);
    });
}

} // namespace quorvel
