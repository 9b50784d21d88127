/*
 * Decides when the alert card is up and which meeting it shows. start() ties the service's meeting
 * list, the lead-time setting and a repeating tick to evaluate(), which keeps or picks a single
 * active meeting. Dismissing bars a meeting by its id, and a successfully sent notetaker dismisses
 * it after a delay. The methods share m_activeMeeting, and m_now, the moment against which the
 * alert window is judged.
 */
#include "meetings/MeetingAlertCoordinator.h"

#include "meetings/MeetingAlertWindow.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingAlertCoordinator::MeetingAlertCoordinator(UpcomingMeetingService &service, NotetakerSettingsStore &settings,
                                                 Clock &clock, QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_settings(settings)
    , m_clock(clock)
    , m_arguments(std::move(arguments))
    , m_now(clock.now())
{
}

MeetingAlertCoordinator::~MeetingAlertCoordinator() = default;

void MeetingAlertCoordinator::setPanelFactory(std::function<std::unique_ptr<MeetingAlertPanel>(MeetingAlertCoordinator &)> factory)
{
    m_panelFactory = std::move(factory);
    // The meeting may have become active before there was a factory; its card is shown now.
    if (m_activeMeeting)
        showPanel();
}

MeetingAlertPanel *MeetingAlertCoordinator::panel()
{
    // The factory is used only while there is no panel, so one already built stays in use.
    if (!m_panel && m_panelFactory)
        m_panel = m_panelFactory(*this);
    return m_panel.get();
}

void MeetingAlertCoordinator::showPanel()
{
    if (MeetingAlertPanel *card = panel())
        card->show();
}

void MeetingAlertCoordinator::hidePanel()
{
    if (MeetingAlertPanel *card = panel())
        card->hide();
}

void MeetingAlertCoordinator::start()
{
    if (m_hasStarted)
        return;
    // Set before anything is connected, so a second call cannot double the connections or replace
    // the ticker.
    m_hasStarted = true;
    if (startDemoIfRequested())
        return;
    QPointer<MeetingAlertCoordinator> self = this;
    // Evaluations never run inline: each is queued, so they run one after another.
    auto queueEvaluation = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->evaluate();
        });
    };
    // A changed list, a changed lead time and the mere passing of time can each open or close an
    // alert window, so all three lead to an evaluation.
    connect(&m_service, &UpcomingMeetingService::upcomingMeetingsChanged, this, queueEvaluation);
    connect(&m_settings, &NotetakerSettingsStore::alertLeadSecondsChanged, this, queueEvaluation);
    m_ticker = m_clock.repeating(std::chrono::seconds(tickSeconds), queueEvaluation);
    // Checks at once, so a meeting already inside its window need not wait for the first tick.
    evaluate();
}

bool MeetingAlertCoordinator::startDemoIfRequested()
{
    if (!m_arguments.contains(QString::fromUtf16(demoSwitch)))
        return false;
    CalendarMeetingPreview demo;
    demo.id = u"demo-meeting-alert"_s;
    demo.title = u"Design sync — meeting alert card"_s;
    // The demo meeting starts 240 seconds, or four minutes, from now.
    demo.start = DateCoding::formatInternetDateTime(m_clock.now().addSecs(240));
    demo.meetingURL = u"https://meet.google.com/abc-defg-hij"_s;
    demo.platform = MeetingPlatform::googleMeet;
    demo.dedupeKey = u"demo-meeting-alert"_s;
    setActiveMeeting(demo);
    QPointer<MeetingAlertCoordinator> self = this;
    m_ticker = m_clock.repeating(std::chrono::seconds(tickSeconds), [self] {
        if (!self)
            return;
        // The demo's tick only moves the time. Calling evaluate() would look for the demo meeting
        // in the service's list, not find it there and take the card down.
        self->m_now = self->m_clock.now();
        Q_EMIT self->nowChanged();
    });
    showPanel();
    return true;
}

bool MeetingAlertCoordinator::isAlertable(const CalendarMeetingPreview &meeting) const
{
    // A link of only whitespace counts as missing, and a meeting without a link gets no alert.
    if (m_dismissedIDs.contains(meeting.id) || trimmedWhitespaceAndNewlines(meeting.meetingURL).isEmpty())
        return false;
    const std::optional<QDateTime> start = m_service.startDate(meeting);
    if (!start)
        return false;
    return MeetingAlertWindow::isOpen(*start, m_now, m_settings.alertLeadSeconds());
}

void MeetingAlertCoordinator::evaluate()
{
    // The time is refreshed first because isAlertable() compares against m_now, not the clock.
    m_now = m_clock.now();
    Q_EMIT nowChanged();
    const QList<CalendarMeetingPreview> &meetings = m_service.upcomingMeetings();
    if (m_activeMeeting) {
        // The active meeting keeps the card while it still qualifies, even if another one earlier
        // in the list does too. It is set again from the list so that changed details reach the
        // card.
        for (const CalendarMeetingPreview &meeting : meetings) {
            if (meeting.id == m_activeMeeting->id && isAlertable(meeting)) {
                setActiveMeeting(meeting);
                return;
            }
        }
        // No return here: the search below may bring up another meeting in the same pass.
        setActiveMeeting(std::nullopt);
        hidePanel();
    }
    for (const CalendarMeetingPreview &meeting : meetings) {
        if (isAlertable(meeting)) {
            setActiveMeeting(meeting);
            showPanel();
            return;
        }
    }
}

void MeetingAlertCoordinator::dismiss()
{
    if (m_activeMeeting) {
        // The id is recorded first, because the next call clears the meeting it is read from.
        m_dismissedIDs.insert(m_activeMeeting->id);
        setActiveMeeting(std::nullopt);
    }
    hidePanel();
}

void MeetingAlertCoordinator::sendNotetaker()
{
    if (!m_activeMeeting)
        return;
    fireAndForget(sendingNotetaker(this, *m_activeMeeting), u"MeetingAlertCoordinator.sendNotetaker"_s);
}

// The pointer and the meeting are taken by value, as the coroutine can outlive both the
// coordinator and the active meeting. After each wait the pointer has to be tested again before
// use.
QCoro::Task<> MeetingAlertCoordinator::sendingNotetaker(QPointer<MeetingAlertCoordinator> self, CalendarMeetingPreview meeting)
{
    QCoro::Task<> sending = self->m_service.sendNotetaker(meeting);
    co_await std::move(sending);
    // Any outcome other than sent leaves the card up.
    if (!self || self->m_service.dispatchState(meeting.id).kind != UpcomingMeetingService::DispatchState::Kind::sent)
        co_return;
    QCoro::Task<> waiting = self->m_clock.sleep(sentCloseDelay);
    co_await std::move(waiting);
    // Another meeting may have come up meanwhile: only the one that was sent closes.
    if (self && self->m_activeMeeting && self->m_activeMeeting->id == meeting.id)
        self->dismiss();
}

void MeetingAlertCoordinator::setActiveMeeting(std::optional<CalendarMeetingPreview> meeting)
{
    m_activeMeeting = std::move(meeting);
    Q_EMIT activeMeetingChanged();
}

} // namespace quorvel
