/*
 * Collects what the wizard's closing page shows from two sources: the view services handed to the
 * constructor and the wizard state set from QML. Getters compute on each read, and the watched
 * signals all lead to the one changed() signal, so any of them makes QML read the whole page
 * again. The static overloads decide on plain values; the member overloads of the same name fetch
 * those values and call them. Actions go out through the notification centre or a detached
 * coroutine, not through a direct call to the wizard.
 */
#include "ReadyStepState.h"
#include "DesktopOffers.h"
#include "DictationReachText.h"

#include "meetings/UpcomingMeetingService.h"
#include "FirstRunState.h"
#include "IPhonePresenceService.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"
#include "QuickNoteTrial.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"

namespace quorvel {

namespace {

// Outlives the page: the consent page may open after the wizard is gone.
QCoro::Task<> authorizeCalendar(std::function<QCoro::Task<>()> authorize)
{
    // The coroutine runs detached, so no caller can catch for it. The catch-all also takes
    // exceptions that do not derive from std::exception. The function is a by-value parameter, so
    // the coroutine keeps its own copy while it is suspended.
    try {
        co_await authorize();
    } catch (...) {
        // The page shows nothing; the address is never logged.
        Logger(QStringLiteral("FirstRun")).warning(u"⚠️", u"calendar connection did not start");
    }
}

} // namespace

ReadyStepState::ReadyStepState(QObject *parent)
    : ReadyStepState(appOnboardingViews(), parent)
{
}

// The services are held by reference and must outlive this object.
ReadyStepState::ReadyStepState(OnboardingViewServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    // Presence is optional. Without it the device answer stays unknown, which keeps the phone card
    // hidden.
    if (m_services.iPhonePresence)
        connect(m_services.iPhonePresence, &IPhonePresenceService::hasIOSDeviceChanged, this, &ReadyStepState::changed);
}

QObject *ReadyStepState::firstRunStateObject() const
{
    return m_state.data();
}

void ReadyStepState::setFirstRunState(QObject *object)
{
    auto *state = qobject_cast<FirstRunState *>(object);
    if (state == m_state)
        return;
    // Links are dropped one by one by handle, so the phone presence link made in the constructor
    // survives a change of state.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_state = state;
    if (state) {
        // The braced list compiles only while the three signals share one member-pointer type; a
        // signal with other parameters needs its own connect.
        for (auto signal : {&FirstRunState::permissionsChanged, &FirstRunState::trialsChanged, &FirstRunState::calendarChanged})
            m_connections.append(connect(state, signal, this, &ReadyStepState::changed));
    }
    Q_EMIT changed();
}

// Accessibility must stay the first row: the member rows() removes the first entry where no typing
// permission exists.
QList<ReadyStepState::Row> ReadyStepState::rows(bool accessibility, bool microphone, SystemAudioProbe::State systemAudio,
                                                bool calendarConnected)
{
    const auto permission = [](const QString &name, bool granted) {
        return granted ? Row{name, QStringLiteral("Granted"), QStringLiteral("green"), {}}
                       : Row{name, QStringLiteral("Not yet"), QStringLiteral("orange"), {}};
    };
    // Unknown, asking and notYet all read "Asks on first call", so a failed probe is not shown as
    // a refusal. The calendar row is the one that can carry an action, and only while unconnected.
    // For example, (true, false, unknown, false) gives Granted, Not yet, Asks on first call and
    // Connect (optional).
    return {
        permission(QStringLiteral("Accessibility"), accessibility),
        permission(QStringLiteral("Microphone"), microphone),
        systemAudio == SystemAudioProbe::State::granted
            ? Row{QStringLiteral("System audio"), QStringLiteral("Granted"), QStringLiteral("green"), {}}
            : Row{QStringLiteral("System audio"), QStringLiteral("Asks on first call"), QStringLiteral("secondary"), {}},
        calendarConnected
            ? Row{QStringLiteral("Google Calendar"), QStringLiteral("Connected"), QStringLiteral("green"), {}}
            : Row{QStringLiteral("Google Calendar"), QStringLiteral("Connect (optional)"), QStringLiteral("link"),
                  QStringLiteral("connect")},
    };
}

QString ReadyStepState::noteCard(const QuickNoteTrialPhase &phase)
{
    switch (phase.kind()) {
    case QuickNoteTrialPhase::Kind::processing:
    case QuickNoteTrialPhase::Kind::transcribed: return QStringLiteral("processing");
    case QuickNoteTrialPhase::Kind::ready: return QStringLiteral("ready");
    // A note still being recorded or saved gets no card yet, and a failed one gets none either;
    // the card starts with processing.
    case QuickNoteTrialPhase::Kind::idle:
    case QuickNoteTrialPhase::Kind::recording:
    case QuickNoteTrialPhase::Kind::saving:
    case QuickNoteTrialPhase::Kind::failed: return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

// An optional equals false only when it holds false, so an empty one and one holding true both
// hide the card.
bool ReadyStepState::showsIPhoneCard(std::optional<bool> hasIOSDevice, bool hasImage)
{
    // Only a definite "no iPhone"; unknown is not enough.
    return hasIOSDevice == false && hasImage;
}

QString ReadyStepState::dictationKey() const
{
    return dictationTriggerLabel(m_services.preferences, m_services.shortcuts);
}

QString ReadyStepState::dictationTitle() const
{
    return DictationReachText::title(typesIntoOtherPrograms(m_services));
}

bool ReadyStepState::dictationIsHeld() const
{
    return dictationUsesSingleKeyTrigger(m_services.preferences);
}

QString ReadyStepState::noteShortcut() const
{
    return quickNoteShortcutLabel(m_services.preferences, m_services.shortcuts);
}

QString ReadyStepState::meetingShortcut() const
{
    return meetingShortcutLabel(m_services.shortcuts);
}

QString ReadyStepState::keysNote() const
{
    // The narrower case comes first. The test below is also true on a desktop without shortcut
    // settings and would send the user to settings that do not exist.
    if (!DesktopOffers::systemWideKeys(m_services.shortcuts) && !DesktopOffers::keyboardShortcutSettings())
        return QStringLiteral("This desktop has no settings that give a command a key: run each from a terminal or a "
                              "launcher (Settings, Dictation lists them). Practice again under Settings, Help.");
    if (!DesktopOffers::systemWideKeys(m_services.shortcuts))
        return QStringLiteral("Give each command a key in the desktop's keyboard settings (Settings, Dictation lists them). "
                              "Practice again under Settings, Help.");
    return QStringLiteral("Change any key in Settings, Dictation. Practice again under Settings, Help.");
}

bool ReadyStepState::calendarConnected() const
{
    // The wizard state, its calendar service and the status can each be absent, and each absence
    // counts as not connected.
    const UpcomingMeetingService *calendar = m_state ? m_state->calendar() : nullptr;
    const std::optional<CalendarConnectionStatus> status = calendar ? calendar->connectionStatus() : std::nullopt;
    return status && status->connected;
}

QList<ReadyStepState::Row> ReadyStepState::rows() const
{
    // With no wizard state the permissions read as false and the probe as unknown, so the summary
    // can still be built.
    const SystemAudioProbe *probe = m_state ? m_state->systemAudio() : nullptr;
    QList<Row> all = rows(m_state && m_state->accessibilityTrusted(), m_state && m_state->micGranted(),
                probe ? probe->state() : SystemAudioProbe::State::unknown, calendarConnected());
    // No typing permission exists on a Wayland session (the desktop's portal asks): no row claims one.
    if (!DesktopOffers::typingPermission())
        all.removeFirst();
    return all;
}

QVariantList ReadyStepState::setupRows() const
{
    // Row has no meta-object, so QML could not read its fields; each row is copied into a map
    // under fixed keys.
    QVariantList list;
    for (const Row &row : rows())
        list.append(QVariantMap{{QStringLiteral("name"), row.name},
                                {QStringLiteral("status"), row.status},
                                {QStringLiteral("tone"), row.tone},
                                {QStringLiteral("action"), row.action}});
    return list;
}

QuickNoteTrialPhase ReadyStepState::notePhase() const
{
    // A missing trial counts as idle: noteCard() then gives "none" and openNote() does nothing.
    const QuickNoteTrial *trial = m_state ? m_state->quickNoteTrial() : nullptr;
    return trial ? trial->phase() : QuickNoteTrialPhase::idle();
}

QString ReadyStepState::noteCard() const
{
    return noteCard(notePhase());
}

QString ReadyStepState::noteTitle() const
{
    return notePhase().result().title;
}

bool ReadyStepState::showsIPhoneCard() const
{
    const std::optional<bool> hasIOSDevice =
        m_services.iPhonePresence ? m_services.iPhonePresence->hasIOSDevice() : std::nullopt;
    return showsIPhoneCard(hasIOSDevice, !qrImage().isNull());
}

QImage ReadyStepState::qrImage() const
{
    // Calling an empty std::function throws, so it is tested first. A missing provider and a
    // provider without an image both end as a null QImage, which showsIPhoneCard() takes as no
    // image.
    if (!m_services.iPhoneAppQRImage)
        return {};
    return m_services.iPhoneAppQRImage().value_or(QImage());
}

void ReadyStepState::openNote()
{
    // One copy serves both the test and the id, so the id belongs to the phase that was found
    // ready.
    const QuickNoteTrialPhase phase = notePhase();
    if (phase.kind() != QuickNoteTrialPhase::Kind::ready)
        return;
    // The id is sent as text without braces, 36 characters with its hyphens.
    m_services.notifications.post(openEntryNotification, nullptr,
                                  {{QStringLiteral("object"), phase.entryId().toString(QUuid::WithoutBraces)}});
}

void ReadyStepState::connectCalendar()
{
    // The parked reconnect is cleared before the sign-in starts, and also when no authorize
    // function is set.
    if (UpcomingMeetingService *calendar = m_state ? m_state->calendar() : nullptr)
        calendar->clearReconnectParked();
    if (m_services.authorizeGoogleCalendar)
        fireAndForget(authorizeCalendar(m_services.authorizeGoogleCalendar), QStringLiteral("first-run calendar"));
}

} // namespace quorvel
