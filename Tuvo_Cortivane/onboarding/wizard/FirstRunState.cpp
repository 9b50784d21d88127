/*
 * Keeps the position in the first-run walk and brings the practice trials, the permissions, the
 * island and the user's choices in step with it. After construction the position moves through
 * setIndex, which ends in syncIslandBeat, so the shown step's trial is switched on and the others
 * off. Finished beats, newly granted permissions and single-choice answers move on through
 * advanceAfter, whose timer calls next only if the same step is still shown. Saves, once started,
 * work on copies of their callbacks and data and so do not depend on this object.
 */
#include "FirstRunState.h"
#include "DesktopOffers.h"

#include "capture/RecordingLanguage.h"
#include "dictation/DictationTriggerKey.h"
#include "meetings/UpcomingMeetingService.h"
#include "DictationTrial.h"
#include "OnboardingTrials.h"
#include "QuickNoteTrial.h"
#include "SetupPermissionsStatus.h"
#include "SystemAudioProbe.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

bool quickNoteTried(const QuickNoteTrial *trial)
{
    return trial && trial->phase().hasEntry();
}

} // namespace

// The order matters: the trigger key is stored first because the demonstration check below asks
// whether one is set, and permissions and island availability are settled before skippedSteps
// reads them at the end.
FirstRunState::FirstRunState(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_walk(OnboardingWalk::standard(int(OnboardingQuestionCatalog::questions().size())))
{
    // A trigger key the user set, or cleared to none, stays as it is.
    if (!m_services.preferences.contains(triggerKeyKey)) {
        m_services.preferences.setString(triggerKeyKey, DictationTriggerKeys::rawValue(DictationTriggerKey::rightCommand));
        if (m_services.rearmTrigger)
            m_services.rearmTrigger();
    }
    // An empty callback short-circuits to false, so a permission nobody can answer for counts as
    // missing.
    m_accessibilityTrusted = m_services.accessibilityTrusted && m_services.accessibilityTrusted();
    m_micGranted = m_services.microphoneGranted && m_services.microphoneGranted();
    if (const std::optional<bool> demo = demoPermissions()) {
        m_accessibilityTrusted = *demo;
        m_micGranted = *demo;
    }
    if (m_services.arguments.contains(QStringLiteral("--demo-permission-asked")))
        accessibilityRequested = true;

    const std::optional<QString> island = OnboardingTrials::launchArgumentValue(m_services.arguments, QStringLiteral("--wizard-island"));
    // Any other text after the switch is ignored, and the demonstration or the island itself
    // decides as if the switch were absent.
    if (island == QStringLiteral("available") || island == QStringLiteral("unavailable")) {
        m_islandAvailable = *island == QStringLiteral("available");
    } else if (OnboardingTrials::demoTrialState(
                   m_services.arguments, DictationTriggerKeys::current(m_services.preferences) != DictationTriggerKey::none)) {
        // A demonstration plays in the wizard's window: with no island available, syncIslandBeat
        // begins no island beat.
        m_islandAvailable = false;
    } else {
        m_islandAvailable = m_services.islandAvailable && m_services.islandAvailable();
        // Neither a launch switch nor a demonstration decided: follow the island.
        if (m_services.observeIslandAvailable)
            m_services.observeIslandAvailable(this, [this](bool available) { setIslandAvailable(available); });
    }

    if (DictationTrial *dictation = dictationTrial())
        connect(dictation, &DictationTrial::phaseChanged, this, &FirstRunState::trialsChanged);
    if (QuickNoteTrial *quickNote = quickNoteTrial())
        connect(quickNote, &QuickNoteTrial::phaseChanged, this, &FirstRunState::trialsChanged);
    if (SystemAudioProbe *probe = systemAudio()) {
        connect(probe, &SystemAudioProbe::stateChanged, this, &FirstRunState::trialsChanged);
        // Connected second, so for a direct connection views hear trialsChanged before
        // systemAudioChanged may complete the beat and start the advance.
        connect(probe, &SystemAudioProbe::stateChanged, this, &FirstRunState::systemAudioChanged);
    }
    if (UpcomingMeetingService *meetings = calendar())
        connect(meetings, &UpcomingMeetingService::changed, this, &FirstRunState::calendarChanged);
    // Where this desktop can show no island, the walk leaves the island's step out.
    if (island == QStringLiteral("available") || island == QStringLiteral("unavailable"))
        m_islandHere = *island == QStringLiteral("available");
    else
        m_islandHere = !m_services.islandPossible || m_services.islandPossible();
    // Written directly, without setIndex: nobody can be connected to indexChanged during
    // construction, and the trials are started by a later syncIslandBeat.
    if (!m_islandHere && currentStep().kind() == OnboardingStep::Kind::islandHover)
        m_index = m_walk.nextIndex(m_index + 1, skippedSteps());
}

FirstRunState::~FirstRunState()
{
    // The trials belong to m_services, which is still alive in the destructor's body, so they can
    // be stopped properly before the members go.
    stopTrials();
}

std::optional<bool> FirstRunState::demoPermissions() const
{
    const std::optional<QString> value = OnboardingTrials::launchArgumentValue(m_services.arguments, QStringLiteral("--demo-permissions"));
    if (value == QStringLiteral("granted"))
        return true;
    if (value == QStringLiteral("missing"))
        return false;
    return std::nullopt;
}

OnboardingStep FirstRunState::currentStep() const
{
    // The clamp lets a position outside the walk still give a step: -1 gives the first, and one
    // past the end gives the last.
    return m_walk.steps.at(std::clamp(m_index, 0, m_walk.lastIndex()));
}

void FirstRunState::setIndex(int index)
{
    const bool changed = index != m_index;
    m_index = index;
    // The profile may have arrived since the wizard opened: the step shows the account's languages.
    if (changed && !m_languageChosen && currentStep().kind() == OnboardingStep::Kind::language)
        loadLanguages();
    if (changed)
        Q_EMIT indexChanged();
    // Runs for an unchanged index too, which makes setting the same index a way to bring trials
    // and island back in line.
    syncIslandBeat();
}

void FirstRunState::setShowingSkipNotice(bool showing)
{
    const bool changed = showing != m_showingSkipNotice;
    m_showingSkipNotice = showing;
    if (changed)
        Q_EMIT showingSkipNoticeChanged();
    syncIslandBeat();
}

void FirstRunState::setIslandAvailable(bool available)
{
    if (available == m_islandAvailable)
        return;
    m_islandAvailable = available;
    Q_EMIT islandAvailableChanged();
    syncIslandBeat();
}

FirstRunTrials FirstRunState::trials() const
{
    return FirstRunTrials{dictationTrial(), quickNoteTrial(), systemAudio()};
}

// May be called at any time and repeatedly. The trials follow only the step and the skip notice,
// while the island beat also needs the island: if it becomes unavailable in mid-beat, the island's
// part ends and the trial stays active in the window.
void FirstRunState::syncIslandBeat()
{
    const std::optional<OnboardingBeat> wanted = m_showingSkipNotice ? std::nullopt : currentStep().beat();
    // Trials are switched before the island beat begins, so the island is handed a trial that is
    // already active.
    if (DictationTrial *dictation = dictationTrial()) {
        if (wanted == OnboardingBeat::dictate)
            dictation->activate();
        else
            dictation->deactivate();
    }
    if (QuickNoteTrial *quickNote = quickNoteTrial()) {
        if (wanted == OnboardingBeat::quickNote)
            quickNote->activate();
        else
            quickNote->deactivate();
    }
    if (wanted && m_islandAvailable) {
        // The beat is already running on the island; beginning it again would restart it.
        if (m_activeBeat == wanted)
            return;
        if (m_activeBeat && m_services.endIslandBeat)
            m_services.endIslandBeat();
        // Recorded before the begin call, so a callback that leads back here while it runs finds
        // the beat active and returns above.
        m_activeBeat = wanted;
        // The island keeps the callbacks and may call them after this state is destroyed; the
        // QPointer is null by then and the call does nothing.
        QPointer<FirstRunState> self(this);
        const OnboardingBeat beat = *wanted;
        if (m_services.beginIslandBeat)
            m_services.beginIslandBeat(
                beat, trials(),
                [self, beat] {
                    if (self)
                        self->beatFinished(beat);
                },
                [self] {
                    if (self)
                        self->next();
                });
        return;
    }
    if (m_activeBeat) {
        if (m_services.endIslandBeat)
            m_services.endIslandBeat();
        m_activeBeat.reset();
    }
}

QSet<OnboardingStep> FirstRunState::skippedSteps() const
{
    QSet<OnboardingStep> skipped;
    // On a Wayland session the desktop's portal asks about typing itself: there is nothing to allow here.
    if (m_accessibilityTrusted || !DesktopOffers::typingPermission())
        skipped.insert(OnboardingStep::Kind::accessibility);
    if (m_micGranted)
        skipped.insert(OnboardingStep::Kind::microphone);
    // Uses the availability of the moment, which can change during the walk, and not m_islandHere,
    // which the constructor settles from the desktop.
    if (!m_islandAvailable)
        skipped.insert(OnboardingStep::Kind::islandHover);
    return skipped;
}

void FirstRunState::next()
{
    if (m_index >= m_walk.lastIndex())
        return;
    const OnboardingStep step = currentStep();
    if (step.kind() == OnboardingStep::Kind::language)
        markLanguageAsked();
    if (const std::optional<OnboardingBeat> beat = step.beat())
        reportBeatResult(*beat);
    setIndex(m_walk.nextIndex(m_index + 1, skippedSteps()));
}

bool FirstRunState::canGoBack() const
{
    if (m_index < 1 || m_index > m_walk.lastIndex())
        return false;
    // Back moves exactly one step and does not consult skippedSteps, so the island's step must be
    // barred here on a desktop without one. A permission step already granted can be visited
    // again.
    return m_islandHere || m_walk.steps.at(m_index - 1).kind() != OnboardingStep::Kind::islandHover;
}

void FirstRunState::back()
{
    if (canGoBack())
        setIndex(m_index - 1);
}

void FirstRunState::advanceAfter(std::chrono::milliseconds delay)
{
    const int remembered = m_index;
    QPointer<FirstRunState> self(this);
    // Several advances may be pending. Two answers on step 4 start two timers that both remember
    // 4; the first moves the walk on, and the second then finds another index and does nothing.
    // Finished timers are cleared out here.
    std::erase_if(m_advances, [](const std::unique_ptr<ClockTimer> &timer) { return !timer->isActive(); });
    m_advances.push_back(m_services.clock.singleShot(delay, [self, remembered] {
        // Dropped when the user moved on, came back elsewhere or opened the skip notice meanwhile.
        if (self && self->m_index == remembered && !self->m_showingSkipNotice)
            self->next();
    }));
}

void FirstRunState::completeBeat(OnboardingBeat beat)
{
    if (m_completedBeats.contains(beat))
        return;
    m_completedBeats.insert(beat);
    Q_EMIT completedBeatsChanged();
}

void FirstRunState::beatFinished(OnboardingBeat beat)
{
    // A callback arriving after the user left the beat's step neither completes it nor moves the
    // walk.
    if (currentStep().beat() != beat)
        return;
    completeBeat(beat);
    advanceAfter(advanceAfterBeat);
}

void FirstRunState::systemAudioChanged()
{
    if (systemAudio() && systemAudio()->state() == SystemAudioProbe::State::granted
        && currentStep().kind() == OnboardingStep::Kind::meetings) {
        completeBeat(OnboardingBeat::meeting);
        advanceAfter(advanceAfterBeat);
    }
}

bool FirstRunState::beatDelivered(OnboardingBeat beat) const
{
    // The first three results are read live from their trials, and a missing trial counts as not
    // delivered. Hovering the island leaves no trial behind, so only the completed set can tell.
    switch (beat) {
    case OnboardingBeat::dictate: return dictationTrial() && dictationTrial()->phase().isInserted();
    case OnboardingBeat::quickNote: return quickNoteTried(quickNoteTrial());
    case OnboardingBeat::meeting: return systemAudio() && systemAudio()->state() == SystemAudioProbe::State::granted;
    case OnboardingBeat::island: return m_completedBeats.contains(OnboardingBeat::island);
    }
    return false;
}

void FirstRunState::reportBeatResult(OnboardingBeat beat)
{
    if (!m_services.report)
        return;
    m_services.report(QStringLiteral("onboarding_beat_result"),
                      {{QStringLiteral("beat"), rawValue(beat)},
                       {QStringLiteral("surface"), m_islandAvailable ? QStringLiteral("island") : QStringLiteral("window")},
                       {QStringLiteral("result"), beatDelivered(beat) ? QStringLiteral("delivered") : QStringLiteral("skipped")}});
}

OnboardingWalk::Progress FirstRunState::progress() const
{
    OnboardingWalk::Progress progress;
    progress.dictationTried = beatDelivered(OnboardingBeat::dictate);
    progress.noteTried = quickNoteTried(quickNoteTrial());
    const OnboardingStep step = currentStep();
    const QList<OnboardingQuestionCatalog::Question> &questions = OnboardingQuestionCatalog::questions();
    // True on steps that ask nothing, so only an open question can hold the walk up. The index is
    // checked before the catalog is read.
    progress.questionAnswered = step.kind() != OnboardingStep::Kind::question
        || (step.questionIndex() >= 0 && step.questionIndex() < questions.size()
            && OnboardingQuestionCatalog::isAnswered(m_answers, questions.at(step.questionIndex()).key));
    progress.accessibilityGranted = m_accessibilityTrusted;
    progress.microphoneGranted = m_micGranted;
    progress.systemAudioGranted = beatDelivered(OnboardingBeat::meeting);
    progress.islandHovered = m_completedBeats.contains(OnboardingBeat::island);
    return progress;
}

void FirstRunState::refreshPermissions()
{
    const bool hadAccessibility = m_accessibilityTrusted;
    const bool hadMicrophone = m_micGranted;
    const std::optional<bool> demo = demoPermissions();
    // The argument of value_or is evaluated even when a demonstration value exists, so the
    // callbacks are still called and only their answers are ignored.
    m_accessibilityTrusted = demo.value_or(m_services.accessibilityTrusted && m_services.accessibilityTrusted());
    m_micGranted = demo.value_or(m_services.microphoneGranted && m_services.microphoneGranted());
    if (m_services.setupStatus)
        m_services.setupStatus->refresh();
    if (hadAccessibility != m_accessibilityTrusted || hadMicrophone != m_micGranted)
        Q_EMIT permissionsChanged();
    const OnboardingStep::Kind step = currentStep().kind();
    // Advances only when the permission went from missing to granted on its own step.
    // Accessibility granted while the microphone step is shown emits the signal but leaves the
    // walk where it is.
    if ((!hadAccessibility && m_accessibilityTrusted && step == OnboardingStep::Kind::accessibility)
        || (!hadMicrophone && m_micGranted && step == OnboardingStep::Kind::microphone))
        advanceAfter(advanceAfterBeat);
}

void FirstRunState::primeCurrentStep()
{
    // The sound server asks nobody: the microphone is read, not requested.
    if (currentStep().beat())
        refreshPermissions();
    syncIslandBeat();
}

void FirstRunState::requestMicrophone()
{
    if (m_services.setupStatus)
        m_services.setupStatus->resolve(SetupRequirement::microphone);
    refreshPermissions();
}

void FirstRunState::loadLanguages()
{
    if (const std::optional<QString> primary = m_services.profilePrimaryLanguage ? m_services.profilePrimaryLanguage() : std::nullopt;
        primary && RecordingLanguage::label(*primary))
        languageChoice = *primary;
    const QStringList additional = m_services.profileAdditionalLanguages ? m_services.profileAdditionalLanguages() : QStringList();
    // Kept as the baseline: markLanguageAsked saves the difference from this list, not the whole
    // selection.
    m_loadedAdditionalLanguages = additional;
    additionalLanguages = QSet<QString>(additional.cbegin(), additional.cend());
    Q_EMIT choicesChanged();
}

// Codes come out in the catalog's order, whatever the set's order. With "en" as the main language
// and "de" and "en" ticked, only "de" is returned, provided the catalog offers it.
QStringList FirstRunState::additionalLanguagesToSave() const
{
    QStringList codes;
    for (const RecordingLanguage::Option &option : RecordingLanguage::options()) {
        if (additionalLanguages.contains(option.code) && option.code != languageChoice)
            codes.append(option.code);
    }
    return codes;
}

void FirstRunState::chooseLanguage(const QString &code)
{
    languageChoice = code;
    m_languageChosen = true;
    Q_EMIT choicesChanged();
}

void FirstRunState::markLanguageAsked()
{
    // Marked as asked even when the user picked nothing; the account is written only after an
    // actual choice.
    m_services.preferences.setBool(languageAskedKey, true);
    if (!m_languageChosen)
        return;
    const bool automatic = languageChoice == RecordingLanguage::autoDetectCode;
    const std::optional<QString> primary = automatic ? std::nullopt : std::optional(languageChoice);
    // Removing every extra language (or choosing automatic) removes those the walk found, not one added elsewhere.
    const ListEdit<QString> additional =
        ListEdit<QString>::between(m_loadedAdditionalLanguages, automatic ? QStringList() : additionalLanguagesToSave());
    const auto savePrimary = m_services.savePrimaryLanguage;
    const auto saveAdditional = m_services.saveAdditionalLanguages;
    // Callbacks and values are passed as parameters because those are copied into the coroutine
    // frame. Captures would live in the temporary lambda, which is gone after this statement while
    // the save is still suspended.
    fireAndForget(
        [](auto savePrimary, auto saveAdditional, std::optional<QString> primary, ListEdit<QString> additional) -> QCoro::Task<> {
            if (savePrimary) {
                // Each save has its own try block, so a failed main language does not keep the
                // additional ones from being saved.
                try {
                    co_await savePrimary(primary);
                } catch (...) {
                }
            }
            if (saveAdditional) {
                try {
                    co_await saveAdditional(additional);
                } catch (...) {
                }
            }
        }(savePrimary, saveAdditional, primary, additional),
        QStringLiteral("first-run languages"));
}

void FirstRunState::answer(const OnboardingQuestionCatalog::Question &question, const OnboardingQuestionCatalog::Option &option)
{
    const bool reported = OnboardingQuestionCatalog::choose(m_answers, question, option.value);
    Q_EMIT answersChanged();
    if (reported && m_services.report)
        m_services.report(QStringLiteral("question_answered"),
                          {{QStringLiteral("key"), question.key}, {QStringLiteral("value"), option.value}});
    // A single choice settles the question and moves on after a pause; other kinds stay so that
    // more options can be picked.
    if (question.kind == OnboardingQuestionCatalog::Question::Kind::single)
        advanceAfter(advanceAfterAnswer);
    scheduleAnswersSync();
}

void FirstRunState::scheduleAnswersSync()
{
    if (m_answers.isEmpty())
        return;
    // The timer works on copies of the answers and the callback, so it sends the map as it stood
    // when scheduled and never touches this object.
    const Answers snapshot = m_answers;
    const auto merge = m_services.mergeAnswers;
    m_answersSync = m_services.clock.singleShot(answersSyncDelay, [merge, snapshot] {
        if (!merge)
            return;
        // A failed sync is dropped; the next change sends the whole map again.
        fireAndForget(
            [](auto merge, Answers answers) -> QCoro::Task<> {
                try {
                    co_await merge(std::move(answers));
                } catch (...) {
                }
            }(merge, snapshot),
            QStringLiteral("first-run answers"));
    });
}

void FirstRunState::stopTrials()
{
    // The island's beat ends first, since it was given pointers to the trials stopped below. A
    // second call, such as the destructor's, finds no active beat and does not end it again.
    if (m_activeBeat) {
        if (m_services.endIslandBeat)
            m_services.endIslandBeat();
        m_activeBeat.reset();
    }
    if (DictationTrial *dictation = dictationTrial())
        dictation->deactivate();
    if (QuickNoteTrial *quickNote = quickNoteTrial()) {
        quickNote->deactivate();
        // Deactivating lets a take already stopped go on to its note, so the polling for that note
        // has to be ended separately.
        quickNote->stopPolling();
    }
    m_answersSync.reset();
}

} // namespace quorvel
