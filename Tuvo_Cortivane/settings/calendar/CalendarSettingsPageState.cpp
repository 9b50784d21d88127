/*
 * Drives a calendar settings page: the connection to Google Calendar, the notetaker values kept
 * with it, and switches that live in two local stores. Statuses from loads, saves, polling,
 * disconnects and the service's signal all pass through applyCalendarStatus, which updates the
 * fields and ends a finished connection flow. Edits take another path: a setter starts a quiet
 * period, then the values enter a queue that sends one request at a time. The queue is shared with
 * its coroutine, so a last save can outlive the page. The local store settings are read and
 * written directly, without the queue.
 */
#include "CalendarSettingsPageState.h"

#include "AppAccountServices.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "meetings/CallAppRegistry.h"
#include "meetings/CallDetectionService.h"
#include "meetings/CallDetectionSettingsStore.h"
#include "meetings/NotetakerSettingsStore.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

#include <QtCore/QVariantMap>

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr std::array<double, 6> alertLeadChoices{15, 30, 60, 120, 300, 600};
constexpr std::array<double, 5> maxRecordingChoices{0, 3600, 7200, 10800, 14400};
constexpr Clock::Duration saveQuietTime{500};
constexpr Clock::Duration pollInterval{2000};

// Compares doubles exactly, which works because the choices are whole numbers. A value outside the
// list gives -1: among the alert leads 120 is index 3, while 45 is -1.
template<std::size_t N>
int indexOf(const std::array<double, N> &choices, double value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i] == value)
            return int(i);
    return -1;
}

template<std::size_t N>
QVariantList optionList(const std::array<double, N> &choices, QString (*label)(double))
{
    QVariantList options;
    for (double value : choices)
        options.append(QVariantMap{{u"value"_s, value}, {u"label"_s, label(value)}});
    return options;
}

QString failureDescription(std::exception_ptr error)
{
    return describeError(error);
}

} // namespace

// Shared by the page and the sending coroutine, so it stays alive until both let go. `next` holds
// one set of values, and a newer set replaces an older one that has not been sent. The gateway is
// a plain pointer and must outlive the last request.
struct CalendarSettingsPageState::SaveQueue
{
    CalendarGateway *gateway = nullptr;
    QPointer<CalendarSettingsPageState> page;
    std::optional<NotetakerValues> next;
    bool running = false;
};

// Runs while values wait: the newest values go out once the request before them has ended.
QCoro::Task<> sendQueuedSaves(std::shared_ptr<CalendarSettingsPageState::SaveQueue> queue)
{
    // Set before the first wait, so a save asked for during a request sees it and leaves its
    // values in `next` instead of starting a second loop.
    queue->running = true;
    while (queue->next) {
        // Taking the values empties `next` before the request starts, so a refill during the
        // request means another round. If 5 minutes is being sent and 10 and then 15 are queued,
        // the next request carries 15 and 10 is never sent.
        const CalendarSettingsPageState::NotetakerValues values = *std::exchange(queue->next, std::nullopt);
        if (queue->page) {
            queue->page->setCalendarError(std::nullopt);
            Q_EMIT queue->page->calendarChanged();
        }
        std::optional<CalendarConnectionStatus> saved;
        std::optional<QString> failure;
        try {
            saved = co_await queue->gateway->updateCalendarSettings(values.autoJoinEnabled, values.leadTimeMinutes,
                                                                    values.calendarId);
        } catch (...) {
            failure = failureDescription(std::current_exception());
        }
        // The page is checked again because it may have closed during the request; the loop still
        // goes on to send what is queued.
        if (queue->page)
            queue->page->finishSave(std::move(saved), std::move(failure));
    }
    // Nothing waits between the last look at `next` and this line, so queued values can't be left
    // behind. The flag drops before the signal, so listeners asking isSavingCalendarSettings() get
    // false.
    queue->running = false;
    if (queue->page)
        Q_EMIT queue->page->calendarChanged();
}

CalendarSettingsPageState::CalendarSettingsPageState(QObject *parent)
    : CalendarSettingsPageState(Collaborators{SupabaseService::shared(), appCalendarGateway(), NotetakerSettingsStore::shared(),
                                              *CallDetectionService::shared().settingsStore(), Clock::system()},
                                parent)
{
}

CalendarSettingsPageState::CalendarSettingsPageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_service(&collaborators.service)
    , m_gateway(collaborators.gateway)
    , m_notetaker(&collaborators.notetaker)
    , m_detection(&collaborators.detection)
    , m_clock(collaborators.clock)
    , m_saves(std::make_shared<SaveQueue>())
{
    m_saves->gateway = &m_gateway;
    m_saves->page = this;
    connect(m_service, &SupabaseService::calendarConnectionStatusChanged, this, [this] {
        if (const auto status = m_service->calendarConnectionStatus())
            applyCalendarStatus(*status);
    });
    NotetakerSettingsStore *notetaker = m_notetaker;
    // The signals in the braces must share one member function type, or the list would not
    // compile. Whichever store setting changes, the page announces it with the one storesChanged
    // signal.
    for (auto signal : {&NotetakerSettingsStore::alertLeadSecondsChanged, &NotetakerSettingsStore::showNextMeetingInMenuBarChanged,
                        &NotetakerSettingsStore::maxRecordingSecondsChanged, &NotetakerSettingsStore::stopWhenCallEndsChanged,
                        &NotetakerSettingsStore::companionOpensAutomaticallyChanged})
        connect(notetaker, signal, this, &CalendarSettingsPageState::storesChanged);
    CallDetectionSettingsStore *detection = m_detection;
    for (auto signal : {&CallDetectionSettingsStore::enabledChanged, &CallDetectionSettingsStore::browsersEnabledChanged,
                        &CallDetectionSettingsStore::disabledAppKeysChanged})
        connect(detection, signal, this, &CalendarSettingsPageState::storesChanged);
}

// Closing the page during the quiet period must not lose the edit, so the values are queued here
// and sent without the page.
CalendarSettingsPageState::~CalendarSettingsPageState()
{
    // Cleared first: the sending coroutine starts running as soon as it is called, and would
    // otherwise call into a page that is being destroyed.
    m_saves->page = nullptr;
    if (m_pendingSave && m_pendingSave->isActive()) {
        m_saves->next = currentValues();
        // A loop that is already running picks up the new values itself when its current request
        // ends.
        if (!m_saves->running)
            fireAndForget(sendQueuedSaves(m_saves), u"CalendarSettingsPage.save"_s);
    }
}

// Empty until a status has arrived. After that it shows the account's email, or the plain service
// name when the status carries none.
QString CalendarSettingsPageState::accountText() const
{
    if (!m_calendarStatus)
        return {};
    return m_calendarStatus->googleAccountEmail.value_or(u"Google Calendar"_s);
}

// True while requests are going out, but not during the quiet period before them.
bool CalendarSettingsPageState::isSavingCalendarSettings() const
{
    return m_saves->running;
}

void CalendarSettingsPageState::setAutoJoinEnabled(bool enabled)
{
    // An unchanged value stops here, so it neither emits the signal nor schedules a save.
    if (m_autoJoinEnabled == enabled)
        return;
    m_autoJoinEnabled = enabled;
    Q_EMIT autoJoinEnabledChanged();
    scheduleCalendarSave();
}

void CalendarSettingsPageState::setLeadTimeMinutes(int minutes)
{
    if (m_leadTimeMinutes == minutes)
        return;
    m_leadTimeMinutes = minutes;
    Q_EMIT leadTimeMinutesChanged();
    scheduleCalendarSave();
}

void CalendarSettingsPageState::setCalendarError(std::optional<QString> error)
{
    m_calendarError = std::move(error);
    Q_EMIT calendarChanged();
}

// Takes over a status from the server, whichever request or signal brought it. If the user has
// just changed the lead time from 5 to 10 and a status with 5 arrives before the save, the field
// stays at 10 and the save sends 10.
void CalendarSettingsPageState::applyCalendarStatus(const CalendarConnectionStatus &status)
{
    // Edits still waiting to be sent stay as the user left them; the save that follows carries them.
    const bool keepEdits = (m_pendingSave && m_pendingSave->isActive()) || m_saves->next.has_value();
    // While this is set, the setters below still emit their signals but schedule no save, so
    // values from the server are not sent straight back to it.
    m_isApplyingStatus = true;
    m_calendarStatus = status;
    if (!keepEdits) {
        setAutoJoinEnabled(status.autoJoinEnabled.value_or(false));
        setLeadTimeMinutes(status.leadTimeMinutes.value_or(defaultLeadTimeMinutes));
    }
    // Replaces the shown error in both directions: a status without a problem clears an earlier
    // message.
    m_calendarError = status.lastError;
    // A connection the browser flow waits for ends with the first connected status or reported problem.
    if (m_isPolling && (status.connected || status.lastError))
        m_isPolling = false;
    // Outside a browser flow this flag is cleared by whatever status arrives. During one, a status
    // that is neither connected nor carries an error leaves both flags set.
    if (!m_isPolling)
        m_isConnectingCalendar = false;
    m_isApplyingStatus = false;
    Q_EMIT calendarChanged();
}

void CalendarSettingsPageState::loadCalendarStatus()
{
    fireAndForget(runLoad(), u"CalendarSettingsPage.load"_s);
}

QCoro::Task<> CalendarSettingsPageState::runLoad()
{
    QPointer<CalendarSettingsPageState> self(this);
    m_isLoadingCalendarStatus = true;
    setCalendarError(std::nullopt);
    std::optional<CalendarConnectionStatus> status;
    std::optional<QString> failure;
    try {
        status = co_await m_gateway.fetchCalendarConnectionStatus();
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    // Either a status or a failure is set by now, since the catch block fills the failure. A
    // failed load leaves the earlier status and fields as they were.
    if (status)
        applyCalendarStatus(*status);
    else
        m_calendarError = loadFailureText(*failure);
    // applyCalendarStatus has already emitted while this flag was still true, so a second signal
    // is needed for listeners to see the loading end.
    m_isLoadingCalendarStatus = false;
    Q_EMIT calendarChanged();
}

// Without a connected calendar an edit stays on the page and is not sent, and the next status to
// arrive may overwrite it.
void CalendarSettingsPageState::scheduleCalendarSave()
{
    if (m_isApplyingStatus || !connected())
        return;
    // Each further edit replaces the pending timer. The values are read when it fires, so edits to
    // both fields within the quiet period leave in one request.
    m_pendingSave = m_clock.singleShot(saveQuietTime, [this] { saveCalendarSettings(); });
}

void CalendarSettingsPageState::saveCalendarSettings()
{
    m_saves->next = currentValues();
    if (!m_saves->running)
        fireAndForget(sendQueuedSaves(m_saves), u"CalendarSettingsPage.save"_s);
}

// The calendar id comes from the last status, with "primary" standing in when there is none. The
// page has no edit of its own for it, so a save sends back the known id.
CalendarSettingsPageState::NotetakerValues CalendarSettingsPageState::currentValues() const
{
    QString calendarId = u"primary"_s;
    if (m_calendarStatus && m_calendarStatus->calendarId)
        calendarId = *m_calendarStatus->calendarId;
    return {m_autoJoinEnabled, m_leadTimeMinutes, calendarId};
}

// After a successful save the server's answer is applied like any other status, except that edits
// queued in the meantime are kept.
void CalendarSettingsPageState::finishSave(std::optional<CalendarConnectionStatus> status, std::optional<QString> failure)
{
    if (status)
        applyCalendarStatus(*status);
    else
        setCalendarError(saveFailureText(failure.value_or(QString())));
}

void CalendarSettingsPageState::connectCalendar()
{
    // One browser flow at a time: the button stays disabled until it ends.
    if (m_isConnectingCalendar || m_isPolling)
        return;
    fireAndForget(runConnect(), u"CalendarSettingsPage.connect"_s);
}

QCoro::Task<> CalendarSettingsPageState::runConnect()
{
    QPointer<CalendarSettingsPageState> self(this);
    m_isConnectingCalendar = true;
    // Set before the sign-in starts, so a status from the service's signal can end the flow even
    // before the polling loop begins.
    m_isPolling = true;
    setCalendarError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await m_gateway.authorizeGoogleCalendar();
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        // Both flags are cleared before the error is set, because setCalendarError emits the
        // signal on which the page reads them. The time-out at the end of the polling follows the
        // same order.
        m_isPolling = false;
        m_isConnectingCalendar = false;
        setCalendarError(connectFailureText(*failure));
        co_return;
    }
    co_await waitForCalendarConnection();
}

// Asks for the status after each wait until it is connected or reports a problem, at most
// maxConnectionAttempts times. It also stops quietly once m_isPolling is false, which happens when
// applyCalendarStatus got a deciding status from elsewhere.
QCoro::Task<> CalendarSettingsPageState::waitForCalendarConnection()
{
    // Members are read only after `self` is checked: the page may close during any wait.
    QPointer<CalendarSettingsPageState> self(this);
    Clock &clock = m_clock;
    CalendarGateway &gateway = m_gateway;
    for (int attempt = 0; attempt < maxConnectionAttempts; ++attempt) {
        co_await clock.sleep(pollInterval);
        if (!self || !m_isPolling)
            co_return;
        std::optional<CalendarConnectionStatus> status;
        try {
            status = co_await gateway.fetchCalendarConnectionStatus();
        } catch (...) {
        }
        // Checked a second time because the fetch is a wait too: the page may have closed or the
        // flow ended while it was out.
        if (!self || !m_isPolling)
            co_return;
        // A failed check does not end the flow. It shows the waiting text and uses up one attempt.
        if (!status) {
            setCalendarError(waitingText());
            continue;
        }
        // A status that is neither connected nor in error is not applied; the loop simply waits
        // again.
        if (status->connected || status->lastError) {
            applyCalendarStatus(*status);
            co_return;
        }
    }
    m_isPolling = false;
    m_isConnectingCalendar = false;
    setCalendarError(timeOutText());
}

void CalendarSettingsPageState::disconnectCalendar()
{
    fireAndForget(runDisconnect(), u"CalendarSettingsPage.disconnect"_s);
}

QCoro::Task<> CalendarSettingsPageState::runDisconnect()
{
    QPointer<CalendarSettingsPageState> self(this);
    // Clears the old message before the request. If disconnecting fails, the last known status
    // stays, so the page goes on showing the account.
    setCalendarError(std::nullopt);
    std::optional<CalendarConnectionStatus> status;
    std::optional<QString> failure;
    try {
        status = co_await m_gateway.disconnectGoogleCalendar();
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (status)
        applyCalendarStatus(*status);
    else
        setCalendarError(disconnectFailureText(*failure));
}

void CalendarSettingsPageState::unmuteApp(const QString &key)
{
    if (!m_detection)
        return;
    // Works on a copy of the set and writes it back whole, so the change goes through the store's
    // setter. A key that isn't in the set leaves the copy as it was.
    std::set<QString> keys = m_detection->disabledAppKeys();
    keys.erase(key);
    m_detection->setDisabledAppKeys(std::move(keys));
}

QVariantList CalendarSettingsPageState::alertLeadOptions()
{
    return optionList(alertLeadChoices, &NotetakerSettingsStore::leadLabel);
}

QVariantList CalendarSettingsPageState::maxRecordingOptions()
{
    return optionList(maxRecordingChoices, &NotetakerSettingsStore::limitLabel);
}

int CalendarSettingsPageState::alertLeadIndex() const
{
    return m_notetaker ? indexOf(alertLeadChoices, m_notetaker->alertLeadSeconds()) : -1;
}

// Turns a list position back into its value: index 2 stores 60. An index outside the list, such as
// the -1 that stands for no match, is ignored.
void CalendarSettingsPageState::setAlertLeadIndex(int index)
{
    if (m_notetaker && index >= 0 && index < int(alertLeadChoices.size()))
        m_notetaker->setAlertLeadSeconds(alertLeadChoices[std::size_t(index)]);
}

// Gives -1 both when the store is gone and when its value is not one of the offered choices.
int CalendarSettingsPageState::maxRecordingIndex() const
{
    return m_notetaker ? indexOf(maxRecordingChoices, m_notetaker->maxRecordingSeconds()) : -1;
}

void CalendarSettingsPageState::setMaxRecordingIndex(int index)
{
    if (m_notetaker && index >= 0 && index < int(maxRecordingChoices.size()))
        m_notetaker->setMaxRecordingSeconds(maxRecordingChoices[std::size_t(index)]);
}

bool CalendarSettingsPageState::showNextMeetingInMenuBar() const
{
    return m_notetaker && m_notetaker->showNextMeetingInMenuBar();
}

void CalendarSettingsPageState::setShowNextMeetingInMenuBar(bool show)
{
    if (m_notetaker)
        m_notetaker->setShowNextMeetingInMenuBar(show);
}

bool CalendarSettingsPageState::stopWhenCallEnds() const
{
    return m_notetaker && m_notetaker->stopWhenCallEnds();
}

void CalendarSettingsPageState::setStopWhenCallEnds(bool stop)
{
    if (m_notetaker)
        m_notetaker->setStopWhenCallEnds(stop);
}

bool CalendarSettingsPageState::companionOpensAutomatically() const
{
    return m_notetaker && m_notetaker->companionOpensAutomatically();
}

void CalendarSettingsPageState::setCompanionOpensAutomatically(bool opens)
{
    if (m_notetaker)
        m_notetaker->setCompanionOpensAutomatically(opens);
}

bool CalendarSettingsPageState::callDetectionEnabled() const
{
    return m_detection && m_detection->enabled();
}

void CalendarSettingsPageState::setCallDetectionEnabled(bool enabled)
{
    if (m_detection)
        m_detection->setEnabled(enabled);
}

bool CalendarSettingsPageState::browsersEnabled() const
{
    return m_detection && m_detection->browsersEnabled();
}

void CalendarSettingsPageState::setBrowsersEnabled(bool enabled)
{
    if (m_detection)
        m_detection->setBrowsersEnabled(enabled);
}

// Lists the muted apps with a readable name each. A key the registry doesn't know is shown as its
// own name, so it can still be unmuted.
QVariantList CalendarSettingsPageState::mutedApps() const
{
    QVariantList apps;
    if (!m_detection)
        return apps;
    for (const QString &key : m_detection->disabledAppKeyList()) {
        const std::optional<CallAppDescriptor> descriptor = CallAppRegistry::descriptor(key);
        apps.append(QVariantMap{{u"key"_s, key}, {u"name"_s, descriptor ? descriptor->displayName() : key}});
    }
    return apps;
}

QString CalendarSettingsPageState::loadFailureText(const QString &description)
{
    return u"Couldn't load calendar status: "_s + description;
}

QString CalendarSettingsPageState::saveFailureText(const QString &description)
{
    return u"Couldn't save notetaker settings: "_s + description;
}

QString CalendarSettingsPageState::connectFailureText(const QString &description)
{
    return u"Couldn't start Google sign-in: "_s + description;
}

QString CalendarSettingsPageState::disconnectFailureText(const QString &description)
{
    return u"Couldn't disconnect calendar: "_s + description;
}

QString CalendarSettingsPageState::waitingText()
{
    return u"Waiting for Google Calendar connection..."_s;
}

QString CalendarSettingsPageState::timeOutText()
{
    return u"Google authorization did not return to Tuvo Cortivane. If you approved access, close and reopen Settings to refresh the connection state."_s;
}

} // namespace quorvel
