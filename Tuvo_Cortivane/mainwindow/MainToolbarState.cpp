/*
 * Builds the toolbar's focus and notetaker texts on demand from the timer, the shortcut registry
 * and a meetings source. The state object stores no text of its own: it forwards the sources'
 * signals as focusChanged or meetingsChanged, and QML then reads the getters again. The meetings
 * come through an interface, which the app fills with an adapter over the shared service, while
 * the longer constructor accepts other sources.
 */
#include "MainToolbarState.h"

#include "MainWindowMeetings.h"

#include "FocusTimerService.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"

#include "meetings/UpcomingMeetingService.h"
#include "support/Clock.h"
#include "support/TextRules.h"

namespace quorvel {

namespace {

// The toolbar's view of the shared upcoming-meeting service.
class SharedUpcomingMeetings final : public MainWindowMeetings
{
public:
    SharedUpcomingMeetings()
    {
        // The adapter keeps no meetings, so passing the signal on is all it needs to stay current.
        connect(&UpcomingMeetingService::shared(), &UpcomingMeetingService::changed, this,
                &MainWindowMeetings::meetingsChanged);
    }
    std::optional<CalendarMeetingPreview> imminent() const override { return UpcomingMeetingService::shared().imminent(); }
    QList<CalendarMeetingPreview> upcomingMeetings() const override
    {
        return UpcomingMeetingService::shared().upcomingMeetings();
    }
    // The current time is taken at each call, so a label already shown ages until meetingsChanged
    // makes it be read again.
    QString timingLabel(const CalendarMeetingPreview &meeting) const override
    {
        return UpcomingMeetingService::shared().timingLabel(meeting, Clock::system().now());
    }
};

} // namespace

MainWindowMeetings &MainToolbarState::appMeetings()
{
    // Created at the first call and never deleted, so the returned reference stays valid until the
    // process ends, even while other statics are being destroyed.
    static auto *meetings = new SharedUpcomingMeetings;
    return *meetings;
}

MainToolbarState::MainToolbarState(QObject *parent)
    : MainToolbarState(FocusTimerService::shared(), GlobalShortcutRegistry::shared(), appMeetings(), parent)
{
}

MainToolbarState::MainToolbarState(FocusTimerService &focusTimer, GlobalShortcutRegistry &shortcuts,
                                   MainWindowMeetings &meetings, QObject *parent)
    : QObject(parent)
    , m_focusTimer(focusTimer)
    , m_shortcuts(shortcuts)
    , m_meetings(meetings)
{
    connect(&focusTimer, &FocusTimerService::stateChanged, this, &MainToolbarState::focusChanged);
    // The idle help text contains the chosen minutes, so a new duration has to refresh it even
    // though the timer's state stays the same.
    connect(&focusTimer, &FocusTimerService::selectedDurationMinutesChanged, this, &MainToolbarState::focusChanged);
    // The signal comes with the name of the shortcut that changed; only the focus timer's own one
    // appears in focusHelp.
    connect(&shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::toggleFocusTimer)
            Q_EMIT focusChanged();
    });
    connect(&meetings, &MainWindowMeetings::meetingsChanged, this, &MainToolbarState::meetingsChanged);
}

QString MainToolbarState::focusTitle() const
{
    // Idle and completed share the text after the switch. With no default label, the compiler can
    // warn when a new state is not handled.
    switch (m_focusTimer.state()) {
    case FocusTimerService::State::running:
        return QStringLiteral("Pause Focus");
    case FocusTimerService::State::paused:
        return QStringLiteral("Resume Focus");
    case FocusTimerService::State::idle:
    case FocusTimerService::State::completed:
        break;
    }
    return QStringLiteral("Start Focus");
}

QString MainToolbarState::focusSymbol() const
{
    return m_focusTimer.state() == FocusTimerService::State::running ? QStringLiteral("pause.circle.fill")
                                                                     : QStringLiteral("play.circle.fill");
}

QString MainToolbarState::focusHelp() const
{
    const QString suffix = DesktopOffers::shortcutSuffix(m_shortcuts, GlobalShortcutName::toggleFocusTimer);
    switch (m_focusTimer.state()) {
    case FocusTimerService::State::running:
        return QStringLiteral("Pause focus timer") + suffix;
    case FocusTimerService::State::paused:
        return QStringLiteral("Resume focus timer") + suffix;
    case FocusTimerService::State::idle:
    case FocusTimerService::State::completed:
        break;
    }
    // With 25 minutes selected this reads “Start 25-min focus”, followed by the shortcut suffix.
    return QStringLiteral("Start ") + QString::number(m_focusTimer.selectedDurationMinutes())
           + QStringLiteral("-min focus") + suffix;
}

bool MainToolbarState::hasNotetaker() const
{
    // Either source is enough: an imminent meeting counts even when the upcoming list is empty.
    return m_meetings.imminent().has_value() || !m_meetings.upcomingMeetings().isEmpty();
}

bool MainToolbarState::hasImminentMeeting() const
{
    return m_meetings.imminent().has_value();
}

QString MainToolbarState::notetakerHelp() const
{
    // Read once into a local, so the check, the label and the title all concern the same meeting.
    const auto imminent = m_meetings.imminent();
    if (!imminent)
        return QStringLiteral("Send your Cortivane notetaker to a meeting");
    // Only the first character is raised; the rest of the label stays as it is.
    const QString label = m_meetings.timingLabel(*imminent);
    const QString first = graphemePrefix(label, 1);
    // mid() and size() both count code units, so a first character made of several units is
    // neither cut nor repeated. “in 5 min” for a meeting titled “Standup” becomes “In 5 min —
    // Standup”.
    return upperCased(first) + label.mid(first.size()) + QStringLiteral(" — ") + imminent->title;
}

void MainToolbarState::pressFocus()
{
    // Nothing is emitted here; the texts are refreshed by the timer's own stateChanged.
    if (m_focusTimer.state() == FocusTimerService::State::running)
        m_focusTimer.pause();
    else
        m_focusTimer.start();
}

} // namespace quorvel
