/*
 * Runs the frame of the wizard: it turns the flow state's current step into view names and footer
 * titles, routes the two footer buttons, and carries out the close. The flow state's signals are
 * passed on as stepChanged and footerChanged, after which the view reads getters that compute
 * their values on demand. Skipping setup takes two parts: skipSetup() sets a flag and asks for a
 * new check, and the missingChanged handler then closes or shows the notice. Work that outlasts
 * the close runs in free coroutines, which do not touch the wizard.
 */
#include "FirstRunWizardState.h"

#include "OnboardingViewServices.h"

#include "analytics/AnalyticsService.h"
#include "analytics/OnboardingAnalytics.h"
#include "backend/AuthSession.h"
#include "FirstRunPromptKeys.h"
#include "MainWindowRequests.h"
#include "meetings/UpcomingMeetingService.h"
#include "FirstRunWizard.h"
#include "IslandBeatStepState.h"
#include "OnboardingTrials.h"
#include "QuickNoteTrial.h"
#include "ReadyStepState.h"
#include "SetupPermissionsStatus.h"
#include "SetupRequirementTexts.h"
#include "preferences/Preferences.h"
#include "EntryOpenRequest.h"
#include "GlobalShortcutRegistry.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const Logger &wizardLog()
{
    static const Logger logger(u"FirstRunWizard"_s);
    return logger;
}

// A failed step of the close is named in the log; what the user chose or answered never is.
void logFailedStep(const QString &step, const QString &why = {})
{
    wizardLog().warning(u"⚠️", u"Step \""_s + step + u"\" failed"_s + (why.isEmpty() ? QString() : u": "_s + why));
}

// The parameters are taken by value because the coroutine may still be suspended when the wizard
// that started it is gone. A failure comes back as a value and ends in the log, so it does not
// reach the close.
QCoro::Task<> seedWelcome(std::function<QCoro::Task<>(QString, QString, std::function<QCoro::Task<>()>)> seed,
                          QString dictationKey, QString quickNoteKey, QPointer<NotificationCenter> notifications)
{
    // A note the app writes itself is announced as a saved one is.
    std::function<QCoro::Task<>()> announce = [notifications]() -> QCoro::Task<> {
        // The pointer is empty once the centre has been destroyed; the announcement is then
        // dropped.
        if (notifications)
            notifications->post(QStringLiteral("JournalEntriesRefreshed"));
        co_return;
    };
    QCoro::Task<CallFailure> outcome = failureOf(seed(std::move(dictationKey), std::move(quickNoteKey), std::move(announce)));
    const CallFailure failure = co_await std::move(outcome);
    if (failure.error)
        logFailedStep(u"welcome seeding"_s, describeError(failure.error));
}

// Owns its copy of the answers, so the merge can finish after the flow state is destroyed. A
// failure is logged and not tried again here.
QCoro::Task<> mergeAnswersLogged(std::function<QCoro::Task<>(FirstRunState::Answers)> merge, FirstRunState::Answers answers)
{
    QCoro::Task<CallFailure> outcome = failureOf(merge(std::move(answers)));
    const CallFailure failure = co_await std::move(outcome);
    // The server's reply may quote what was sent: only the step is named.
    if (failure.error)
        logFailedStep(u"answers merge"_s);
}

// Both the centre and the clock outlive the wizard: the requests go out after it has gone.
QCoro::Task<> postOpenEntryTwice(NotificationCenter &notifications, Clock &clock, QUuid entryId)
{
    // Built once, before the first wait, so both posts carry the same note id.
    const QVariantMap payload = MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{entryId, std::nullopt}));
    co_await clock.sleep(FirstRunWizardState::firstOpenDelay);
    notifications.post(MainWindowRequests::openEntry, nullptr, payload);
    // Sleeps only the difference: 1600 - 600 = 1000 ms after the first post, which puts the second
    // at 1600 ms from the start.
    co_await clock.sleep(FirstRunWizardState::secondOpenDelay - FirstRunWizardState::firstOpenDelay);
    notifications.post(MainWindowRequests::openEntry, nullptr, payload);
}

// Accepts the id as a QUuid or as text. Another type, unreadable text or a null id gives none, and
// the close that follows then opens no note.
std::optional<QUuid> noteIdFrom(const QVariant &object)
{
    QUuid id;
    if (object.metaType() == QMetaType::fromType<QUuid>())
        id = object.toUuid();
    else if (object.metaType() == QMetaType::fromType<QString>())
        id = QUuid::fromString(object.toString());
    return id.isNull() ? std::nullopt : std::optional(id);
}

std::optional<QString> lowerUserId(const std::optional<BackendUser> &user)
{
    if (!user)
        return std::nullopt;
    const QUuid id = QUuid::fromString(user->id);
    return id.isNull() ? std::nullopt : std::optional(lowerText(id));
}

} // namespace

FirstRunWizardState::FirstRunWizardState(QObject *parent)
    : FirstRunWizardState(Services::forApp(), parent)
{
}

FirstRunWizardState::FirstRunWizardState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Read through the member: the parameter was moved from in the initialiser list and no longer
    // holds the flow state.
    FirstRunState *flow = state();
    // The skip notice changes both the page and the button titles, just as a move does, so each of
    // these signals refreshes both groups of properties.
    for (auto changed : {&FirstRunState::indexChanged, &FirstRunState::showingSkipNoticeChanged}) {
        connect(flow, changed, this, &FirstRunWizardState::stepChanged);
        connect(flow, changed, this, &FirstRunWizardState::footerChanged);
    }
    for (auto changed : {&FirstRunState::permissionsChanged, &FirstRunState::trialsChanged, &FirstRunState::answersChanged,
                         &FirstRunState::completedBeatsChanged, &FirstRunState::islandAvailableChanged})
        connect(flow, changed, this, &FirstRunWizardState::footerChanged);
    connect(flow, &FirstRunState::indexChanged, this, &FirstRunWizardState::indexDidChange);
    connect(&m_services.setupStatus, &SetupPermissionsStatus::missingChanged, this, [this] {
        Q_EMIT missingChanged();
        // The exchange clears the flag as it reads it, so one request to skip gets one decision.
        // Without that, a permission change much later would close the wizard or bring the notice
        // up unasked.
        if (!std::exchange(m_waitingForSkipCheck, false))
            return;
        if (m_services.setupStatus.missing().isEmpty())
            close();
        else
            state()->setShowingSkipNotice(true);
    });
    // The ready step posts the note of its try-out, in the user info under "object".
    m_services.notifications.addObserver(ReadyStepState::openEntryNotification, this, [this](const Notification &notification) {
        receiveOpenEntry(MainWindowRequests::payload(notification));
    });
}

FirstRunWizardState::~FirstRunWizardState() = default;

QObject *FirstRunWizardState::dictationTrialObject() const
{
    return state()->dictationTrial();
}

QObject *FirstRunWizardState::quickNoteTrialObject() const
{
    return state()->quickNoteTrial();
}

int FirstRunWizardState::index() const
{
    return state()->index();
}

int FirstRunWizardState::lastIndex() const
{
    return state()->walk().lastIndex();
}

// Four kinds share the island page, and stepBeat() tells them apart. A kind without a case here
// would give the view an empty name.
QString FirstRunWizardState::stepView() const
{
    using Kind = OnboardingStep::Kind;
    switch (state()->currentStep().kind()) {
    case Kind::islandHover:
    case Kind::dictationTrial:
    case Kind::quickNote:
    case Kind::meetings: return u"islandBeat"_s;
    case Kind::accessibility: return u"accessibility"_s;
    case Kind::microphone: return u"microphone"_s;
    case Kind::language: return u"language"_s;
    case Kind::question: return u"question"_s;
    case Kind::preferences: return u"preferences"_s;
    case Kind::ready: return u"ready"_s;
    }
    return {};
}

QString FirstRunWizardState::stepBeat() const
{
    const std::optional<OnboardingBeat> beat = state()->currentStep().beat();
    return beat ? rawValue(*beat) : QString();
}

// Gives -1 on a step that is no question, so that it cannot be taken for the first question, index
// 0.
int FirstRunWizardState::questionIndex() const
{
    const OnboardingStep step = state()->currentStep();
    return step.kind() == OnboardingStep::Kind::question ? step.questionIndex() : -1;
}

QString FirstRunWizardState::stepKey() const
{
    return state()->currentStep().analyticsKey();
}

bool FirstRunWizardState::showingSkipNotice() const
{
    return state()->showingSkipNotice();
}

QString FirstRunWizardState::primaryTitle() const
{
    // The notice is tested first because the walk keeps its current step underneath; that step's
    // own title would otherwise show.
    if (showingSkipNotice())
        return u"Set up now"_s;
    return state()->walk().primaryTitle(index(), state()->progress());
}

// Recognises a link by the wording of the title, so a change to "Later" or "Skip" in the walk's
// titles has to be made here too.
bool FirstRunWizardState::primaryIsLink() const
{
    const QString title = primaryTitle();
    return title == u"Later" || title == u"Skip";
}

QString FirstRunWizardState::secondaryTitle() const
{
    if (showingSkipNotice())
        return u"Skip anyway"_s;
    // On the two permission steps the left button skips setup instead of going back.
    // secondaryAction() tests the same kinds, and the two must stay in step or the button would do
    // something other than its title says.
    const OnboardingStep::Kind kind = state()->currentStep().kind();
    if (kind == OnboardingStep::Kind::accessibility || kind == OnboardingStep::Kind::microphone)
        return u"Skip setup"_s;
    return u"Back"_s;
}

bool FirstRunWizardState::secondaryIsLink() const
{
    return secondaryTitle() != u"Back";
}

bool FirstRunWizardState::secondaryShown() const
{
    return secondaryIsLink() || state()->canGoBack();
}

QString FirstRunWizardState::skipNoticeTitle() const
{
    // Asks the live status at each read, so a permission given while the notice is up changes the
    // headline, the message and the rows together on missingChanged.
    return FirstRunWizard::skipNoticeTitle(!m_services.setupStatus.missing().isEmpty());
}

QString FirstRunWizardState::skipNoticeMessage() const
{
    return FirstRunWizard::skipNoticeMessage(m_services.shortcuts, !m_services.setupStatus.missing().isEmpty());
}

QVariantList FirstRunWizardState::missingRows() const
{
    return SetupRequirementTexts::rows(m_services.setupStatus.missing());
}

void FirstRunWizardState::appear()
{
    FirstRunState *flow = state();
    // Appearing again without a disappear() in between must not leave two polls, so the old timer
    // goes first.
    stopPoll();
    QPointer<FirstRunWizardState> self(this);
    m_permissionPoll = m_services.clock.repeating(pollInterval, [self] {
        if (self)
            self->state()->refreshPermissions();
    });
    flow->loadLanguages();
    // A number out of range is clamped: with a last index of 9, "40" opens step 9 and "-3" opens
    // step 0. Text that is not a number leaves the walk where it is.
    if (const std::optional<QString> value = OnboardingTrials::launchArgumentValue(m_services.arguments, stepSwitch)) {
        bool isNumber = false;
        const int step = value->toInt(&isNumber);
        if (isNumber)
            flow->setIndex(std::clamp(step, 0, lastIndex()));
    }
    if (m_services.arguments.contains(skippedSwitch))
        flow->setShowingSkipNotice(true);
    // Comes after the switches have set the index and the notice, so that the step primed is the
    // one on screen.
    flow->primeCurrentStep();
    // Guards against a view that appears more than once: the start and its first step are reported
    // a single time. Setting the flag only now also keeps the index change above from being
    // reported as a second step view.
    if (!m_startedTracked) {
        m_startedTracked = true;
        MacAnalytics::onboardingStarted(m_services.analytics);
        MacAnalytics::onboardingStepViewed(m_services.analytics, stepKey());
    }
}

// Leaving the screen does not close the wizard: nothing is recorded, and a later appear() starts
// the poll again.
void FirstRunWizardState::disappear()
{
    stopPoll();
    state()->stopTrials();
}

void FirstRunWizardState::stopPoll()
{
    m_permissionPoll.reset();
}

// Moves made once close() has begun are left out as well, because it sets m_closed before doing
// anything else.
void FirstRunWizardState::indexDidChange()
{
    // Moves made while the wizard comes on screen are reported with "onboarding_started".
    if (m_startedTracked && !m_closed)
        MacAnalytics::onboardingStepViewed(m_services.analytics, stepKey());
}

void FirstRunWizardState::primaryAction()
{
    FirstRunState *flow = state();
    if (flow->showingSkipNotice()) {
        flow->setShowingSkipNotice(false);
        flow->setIndex(flow->walk().nextIndex(flow->walk().accessibilityIndex(), flow->skippedSteps()));
        return;
    }
    // Tested ahead of next(), so the last step's button closes with the index still on the last
    // step, which is what makes close() apply the choices.
    if (index() == lastIndex()) {
        close();
        return;
    }
    flow->next();
}

void FirstRunWizardState::secondaryAction()
{
    // Tested before the kind of step, since the notice can lie over a permission step. The other
    // order would start the skip check again instead of closing.
    if (showingSkipNotice()) {
        close();
        return;
    }
    const OnboardingStep::Kind kind = state()->currentStep().kind();
    if (kind == OnboardingStep::Kind::accessibility || kind == OnboardingStep::Kind::microphone)
        skipSetup();
    else
        state()->back();
}

void FirstRunWizardState::skipSetup()
{
    // Decided once the status has looked again (at once when forced, else after the microphone answered).
    m_waitingForSkipCheck = true;
    // The flag must be up before this call, because the answer may arrive within it. Raised
    // afterwards, it would miss that answer and the wizard would stay open.
    m_services.setupStatus.refresh();
}

QObject *FirstRunWizardState::makeIslandBeatStep(QObject *view, const QString &)
{
    // The pointer is already null if the view that owned the page has deleted it. deleteLater()
    // leaves the old page alive until control returns to the event loop, so bindings that still
    // read it in this turn find an object.
    if (m_islandBeatStep)
        m_islandBeatStep->deleteLater();
    const std::optional<OnboardingBeat> beat = state()->currentStep().beat();
    if (!beat)
        return nullptr;
    m_islandBeatStep = new IslandBeatStepState(
        IslandBeatStepState::Services{
            .state = *state(),
            .beat = *beat,
            .labels = m_services.islandLabels,
            .placement = m_services.islandPlacement,
            .cardFrame = m_services.islandCardFrame,
            .observeCardFrame = m_services.observeIslandCardFrame},
        view);
    return m_islandBeatStep;
}

void FirstRunWizardState::openEntry(const QString &entryId)
{
    receiveOpenEntry(entryId);
}

void FirstRunWizardState::receiveOpenEntry(const QVariant &object)
{
    // A request that comes after the close is dropped; there is no close left to carry it out.
    if (m_closed)
        return;
    // Stored before close(), which takes the id from here and opens the note after finished().
    m_pendingOpenEntry = noteIdFrom(object);
    close();
}

QString FirstRunWizardState::quickNoteLabel() const
{
    // Where no key reaches the app, the command, as the dictation's label is.
    return quickNoteShortcutLabel(m_services.preferences, m_services.shortcuts);
}

QVariantMap FirstRunWizardState::completedProperties(bool completed) const
{
    const FirstRunState *flow = state();
    const OnboardingWalk::Progress progress = flow->progress();
    const UpcomingMeetingService *calendar = flow->calendar();
    // No calendar service and no known connection status both count as not connected.
    const bool calendarConnected = calendar && calendar->connectionStatus() && calendar->connectionStatus()->connected;
    // "steps_seen" is the position reached, not a count of pages shown: index 4 gives 5, even if
    // steps were passed over on the way.
    return {{u"completed"_s, completed},
            {u"dictation_tried"_s, progress.dictationTried},
            {u"note_tried"_s, progress.noteTried},
            {u"accessibility"_s, flow->accessibilityTrusted()},
            {u"microphone"_s, flow->micGranted()},
            {u"system_audio"_s, progress.systemAudioGranted},
            {u"calendar_connected"_s, calendarConnected},
            {u"steps_seen"_s, flow->index() + 1}};
}

void FirstRunWizardState::close()
{
    if (m_closed)
        return;
    // Set before any other work, so a close asked for again from a signal raised below returns at
    // once and the completion is not recorded or reported twice.
    m_closed = true;
    m_waitingForSkipCheck = false;
    FirstRunState *flow = state();
    const std::optional<BackendUser> user = m_services.currentUser ? m_services.currentUser() : std::nullopt;
    // Written before the background work starts, so a failed welcome note does not undo the
    // completion. Without a signed-in user only the device-wide flag is stored.
    FirstRunWizard::recordCompletion(user, m_services.preferences);
    flow->stopTrials();
    // With the accessibility step at index 2, a close from index 3 sets this; a close from index 2
    // sets it only while the notice shows.
    if (flow->walk().accessibilityIndex() < flow->index() || flow->showingSkipNotice())
        m_services.preferences.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
    const bool completed = flow->index() == lastIndex();
    if (completed)
        applyChoices();
    stopPoll();
    // Seeding does not depend on reaching the last step. The labels are worked out now, while the
    // wizard exists, and handed over as text.
    if (m_services.seedWelcomeContent)
        fireAndForget(seedWelcome(m_services.seedWelcomeContent, dictationTriggerLabel(m_services.preferences, m_services.shortcuts),
                                  quickNoteLabel(), QPointer<NotificationCenter>(&m_services.notifications)),
                      u"FirstRunWizard.seedWelcome"_s);
    // Sent after applyChoices(), so a consent given or withdrawn on the way out is already in
    // force for this event.
    MacAnalytics::onboardingCompleted(m_services.analytics, completedProperties(completed));
    // What is needed after finished() is moved into locals first, because a slot may delete the
    // wizard and m_services with it. The two references point at objects outside the wizard and
    // stay good.
    const std::optional<QUuid> pending = std::exchange(m_pendingOpenEntry, std::nullopt);
    NotificationCenter &notifications = m_services.notifications;
    Clock &clock = m_services.clock;
    Q_EMIT finished();
    // `this` may be gone now.
    if (pending)
        fireAndForget(postOpenEntryTwice(notifications, clock, *pending), u"FirstRunWizard.openEntry"_s);
}

void FirstRunWizardState::applyChoices()
{
    FirstRunState *flow = state();
    flow->markLanguageAsked();
    // A login item that cannot be written must not cost the user the rest, so the failure is
    // caught here and the consent and the answers still go through.
    try {
        if (m_services.setLaunchAtLogin)
            m_services.setLaunchAtLogin(flow->launchAtLogin);
    } catch (const QuorvelError &error) {
        logFailedStep(u"login item"_s, error.sentence());
    } catch (const std::exception &error) {
        logFailedStep(u"login item"_s, QString::fromUtf8(error.what()));
    }
    // Stored for a yes and a no alike: it records that the question was answered, not how.
    m_services.preferences.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    if (flow->analyticsAllowed) {
        if (m_services.grantConsent)
            m_services.grantConsent(lowerUserId(m_services.currentUser ? m_services.currentUser() : std::nullopt));
    } else if (m_services.revokeConsent) {
        m_services.revokeConsent();
    }
    const FirstRunState::Answers &answers = flow->answers();
    // With no answers there is nothing to merge and nothing to describe to analytics, so both
    // parts below are left out.
    if (answers.isEmpty())
        return;
    if (m_services.mergeAnswers)
        fireAndForget(mergeAnswersLogged(m_services.mergeAnswers, answers), u"FirstRunWizard.mergeAnswers"_s);
    // Refusing analytics does not hold back the merge above; it only keeps the answers from being
    // set as analytics properties.
    if (!flow->analyticsAllowed)
        return;
    QVariantMap properties;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        // A question can be left with an empty list; it is passed over so that no blank property
        // is sent.
        if (it.value().isEmpty())
            continue;
        // Sorted in a copy, so the same choices give the same text in whatever order they were
        // picked: "b" then "a" under the key "role" becomes onboarding_role = "a,b".
        QStringList values = it.value();
        values.sort();
        properties.insert(u"onboarding_"_s + it.key(), values.join(u','));
    }
    if (!properties.isEmpty())
        m_services.analytics.setPeopleProperties(properties);
}

} // namespace quorvel
