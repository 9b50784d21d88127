#pragma once

#include "support/ListEdit.h"

#include "DictationTrial.h"
#include "FirstRunTrials.h"
#include "onboarding/OnboardingQuestionCatalog.h"
#include "onboarding/OnboardingWalk.h"
#include "QuickNoteTrial.h"
#include "SystemAudioProbe.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class Clock;
class ClockTimer;
class Preferences;
class SetupPermissionsStatus;
class UpcomingMeetingService;

// The one model of the first-run wizard: where the walk stands, the permissions, the language and
// preference choices, the answers, and the three try-outs it owns; it hands the current beat to the
// island coach and writes languages and answers to the backend. UI thread only.
// A delayed advance goes on only while the walk still stands where it was asked (`advanceAfter`); answers are sent
// merged 0.8 s after the last; the try-outs' and the calendar's changes are announced again as its own.
class FirstRunState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY permissionsChanged)
    Q_PROPERTY(bool micGranted READ micGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool showingSkipNotice READ showingSkipNotice WRITE setShowingSkipNotice NOTIFY showingSkipNoticeChanged)
    Q_PROPERTY(bool islandAvailable READ islandAvailable NOTIFY islandAvailableChanged)
    Q_PROPERTY(QString languageChoice READ chosenLanguage WRITE chooseLanguage NOTIFY choicesChanged)
    Q_PROPERTY(bool analyticsAllowed MEMBER analyticsAllowed NOTIFY choicesChanged)
    Q_PROPERTY(bool launchAtLogin MEMBER launchAtLogin NOTIFY choicesChanged)
    Q_PROPERTY(bool accessibilityRequested MEMBER accessibilityRequested NOTIFY choicesChanged)

public:
    using Answers = QMap<QString, QStringList>;

    static constexpr std::chrono::milliseconds advanceAfterBeat{600};
    static constexpr std::chrono::milliseconds advanceAfterAnswer{150};
    static constexpr std::chrono::milliseconds answersSyncDelay{800};
    static inline const QString triggerKeyKey = QStringLiteral("dictation.triggerKey");
    static inline const QString languageAskedKey = QStringLiteral("macRecordingLanguageAsked");

    struct Services
    {
        Clock &clock;
        Preferences &preferences;
        QStringList arguments;
        std::unique_ptr<DictationTrial> dictationTrial;
        // None where no capture coordinator runs (the try-out then never counts as tried).
        std::unique_ptr<QuickNoteTrial> quickNoteTrial;
        std::unique_ptr<SystemAudioProbe> systemAudio;
        // Typing for the user works here; the microphone opens.
        std::function<bool()> accessibilityTrusted;
        std::function<bool()> microphoneGranted;
        SetupPermissionsStatus *setupStatus = nullptr;
        // The calendar the meetings and ready steps show; none without one.
        UpcomingMeetingService *calendar = nullptr;
        // The island can host the coached beats, and its changes (delivered to the callback while the
        // given object lives).
        std::function<bool()> islandAvailable;
        // This desktop can show the island at all (DesktopOffers::island); absent: it can.
        std::function<bool()> islandPossible;
        std::function<void(QObject *, std::function<void(bool)>)> observeIslandAvailable;
        // Hands a beat to the island coach (with its try-outs, a finished and a skip callback) / ends it.
        std::function<void(OnboardingBeat, FirstRunTrials, std::function<void()>, std::function<void()>)> beginIslandBeat;
        std::function<void()> endIslandBeat;
        // The dictation trigger service arms the key stored now.
        std::function<void()> rearmTrigger;
        std::function<void(const QString &, const QVariantMap &)> report;
        std::function<QCoro::Task<>(Answers)> mergeAnswers;
        std::function<QCoro::Task<>(std::optional<QString>)> savePrimaryLanguage;
        // The languages switched on and off against those loadLanguages() found: one added elsewhere stays.
        std::function<QCoro::Task<>(ListEdit<QString>)> saveAdditionalLanguages;
        std::function<std::optional<QString>()> profilePrimaryLanguage;
        std::function<QStringList()> profileAdditionalLanguages;
    };

    explicit FirstRunState(Services services, QObject *parent = nullptr);
    ~FirstRunState() override;

    const OnboardingWalk &walk() const { return m_walk; }
    int index() const { return m_index; }
    void setIndex(int index);
    OnboardingStep currentStep() const;
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }
    bool micGranted() const { return m_micGranted; }
    bool showingSkipNotice() const { return m_showingSkipNotice; }
    void setShowingSkipNotice(bool showing);
    bool islandAvailable() const { return m_islandAvailable; }
    // This desktop can show the island at all: its step is in the walk.
    bool islandHere() const { return m_islandHere; }
    void setIslandAvailable(bool available);
    const QSet<OnboardingBeat> &completedBeats() const { return m_completedBeats; }
    const Answers &answers() const { return m_answers; }
    std::optional<OnboardingBeat> activeBeat() const { return m_activeBeat; }
    DictationTrial *dictationTrial() const { return m_services.dictationTrial.get(); }
    QuickNoteTrial *quickNoteTrial() const { return m_services.quickNoteTrial.get(); }
    SystemAudioProbe *systemAudio() const { return m_services.systemAudio.get(); }
    UpcomingMeetingService *calendar() const { return m_services.calendar; }

    QString languageChoice = QStringLiteral("en");
    QString chosenLanguage() const { return languageChoice; }
    // The language step's choice: from here on leaving that step or finishing saves the languages.
    void chooseLanguage(const QString &code);
    QSet<QString> additionalLanguages;
    bool analyticsAllowed = true;
    bool launchAtLogin = true;
    bool accessibilityRequested = false;

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // Back goes somewhere: not on the first step this desktop shows.
    bool canGoBack() const;
    QSet<OnboardingStep> skippedSteps() const;
    OnboardingWalk::Progress progress() const;
    void primeCurrentStep();
    Q_INVOKABLE void refreshPermissions();
    // The microphone step's button: leads to the desktop's sound settings (nobody is asked here), then
    // reads the permissions again.
    Q_INVOKABLE void requestMicrophone();
    void loadLanguages();
    // Remembers that the question was asked; writes the languages only when the user chose one in this walk,
    // so a walk skipped through keeps the account's languages as they are.
    void markLanguageAsked();
    QStringList additionalLanguagesToSave() const;
    void answer(const OnboardingQuestionCatalog::Question &question, const OnboardingQuestionCatalog::Option &option);
    void syncIslandBeat();
    Q_INVOKABLE void stopTrials();
    bool beatDelivered(OnboardingBeat beat) const;
    // The system-audio probe's new state: granted on the meetings step finishes the beat.
    void systemAudioChanged();

Q_SIGNALS:
    void indexChanged();
    void permissionsChanged();
    void showingSkipNoticeChanged();
    void islandAvailableChanged();
    void choicesChanged();
    void completedBeatsChanged();
    void answersChanged();
    // A try-out changed; views that watch only this state refresh.
    void trialsChanged();
    // The calendar announced a change, likewise.
    void calendarChanged();

private:
    void advanceAfter(std::chrono::milliseconds delay);
    void beatFinished(OnboardingBeat beat);
    void reportBeatResult(OnboardingBeat beat);
    void completeBeat(OnboardingBeat beat);
    void scheduleAnswersSync();
    FirstRunTrials trials() const;
    std::optional<bool> demoPermissions() const;

    Services m_services;
    OnboardingWalk m_walk;
    int m_index = 0;
    // This desktop can show the island at all (its step is in the walk), whether or not it is up now.
    bool m_islandHere = true;
    bool m_accessibilityTrusted = false;
    bool m_micGranted = false;
    bool m_showingSkipNotice = false;
    bool m_islandAvailable = false;
    bool m_languageChosen = false;
    QStringList m_loadedAdditionalLanguages;
    QSet<OnboardingBeat> m_completedBeats;
    Answers m_answers;
    std::optional<OnboardingBeat> m_activeBeat;
    std::vector<std::unique_ptr<ClockTimer>> m_advances;
    std::unique_ptr<ClockTimer> m_answersSync;
};

} // namespace quorvel
