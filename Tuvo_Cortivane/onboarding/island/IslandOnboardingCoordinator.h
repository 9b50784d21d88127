#pragma once

#include "IslandHints.h"
#include "IslandControl.h"
#include "IslandGeometry.h"
#include "FirstRunState.h"
#include "FirstRunTrials.h"
#include "onboarding/IslandCardDemo.h"
#include "IslandOnboardingCardState.h"
#include "KeyCoach.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlContext;
class QQmlEngine;
class QWindow;

namespace quorvel {

class DictationTrial;
class IslandHangingPanel;
class Preferences;
class QuickActionsCoordinator;
class QuickActionsPanelController;
class QuickNoteTrial;
class SystemAudioProbe;

// The first run's coach on the capture island: which beat is taught, whether the island stays open and
// which of its controls is lit, and the coach card hanging under the island while the island is on
// screen, kept there as the island moves. The wizard's state begins and ends beats; the island shows a
// demonstrated card ("--demo-island-card") each time it appears. With "--debug-island-trace" it writes
// its decisions to standard error. UI thread only; one for the run (`shared`).
// The island counts as available when "--demo-island-card" or "--wizard-island available" asks. The island stays
// open on the meeting beat (its control lit) and once the island beat is delivered. The card
// (`IslandOnboardingCard.qml` over `IslandOnboardingCardState`) hangs in a 392 px `IslandHangingPanel` and takes
// the keyboard only while its key field is used (`QuickActionsPanelController::setIslandKeyFocus`), since the key
// coach hears only this app's windows. `connectFirstRun` hands the wizard's `FirstRunState` its island hooks.
class IslandOnboardingCoordinator final : public QObject, public IslandHints
{
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(bool pinsIslandOpen READ pinsIslandOpen NOTIFY islandHintsChanged)

public:
    static constexpr double cardWidth = 392;
    static inline const QString cardIdentifier = QStringLiteral("onboarding-card");

    // The try-outs of a demonstrated card, owned by the coordinator once made.
    struct DemoTrials
    {
        std::unique_ptr<DictationTrial> dictation;
        std::unique_ptr<QuickNoteTrial> quickNote;
        std::unique_ptr<SystemAudioProbe> systemAudio;
    };

    struct Services
    {
        QStringList arguments;
        // Where the dictation trigger key is stored.
        Preferences &preferences;
        // The island whose display the coach follows; none: never displayed.
        QuickActionsCoordinator *island = nullptr;
        KeyCoach::Services coach;
        // The card's window and content; none: the card is never shown.
        QQmlEngine *engine = nullptr;
        std::function<QList<IslandGeometry::IslandScreen>()> screens;
        std::function<IslandOnboardingCardState::Labels()> labels;
        MacVoiceRecorder *dictationRecorder = nullptr;
        MacVoiceRecorder *voiceRecorder = nullptr;
        // Makes a demonstrated card's try-outs in the given try-out state.
        std::function<DemoTrials(std::optional<QString> trialState)> makeDemoTrials;
        // Lets the card's window take the keys or gives them back (none: the card never takes them).
        std::function<void(QWindow *card, bool)> setKeyFocus;
        // Where trace lines go; none: standard error.
        std::function<void(QString)> traceSink;
        // Dictated words are typed into the program in front (TextInsertionService::typesIntoOtherPrograms); none:
        // they are not, and no coach line says where they land.
        std::function<bool()> typesIntoOtherPrograms = {};
    };

    explicit IslandOnboardingCoordinator(Services services, QObject *parent = nullptr);
    ~IslandOnboardingCoordinator() override;

    // Over the application's island, key coach and try-outs; the card shows once `setEngine` gave its engine.
    static IslandOnboardingCoordinator &shared();
    void setEngine(QQmlEngine *engine);

    bool isAvailable() const { return m_isAvailable; }
    std::optional<OnboardingBeat> activeBeat() const { return m_activeBeat; }
    bool pinsIslandOpen() const override { return m_pinsIslandOpen; }
    std::optional<IslandControl> highlightedControl() const override { return m_highlightedControl; }
    QMetaObject::Connection followHints(QObject *context, std::function<void()> changed) override;
    KeyCoach &coach() const { return *m_coach; }
    bool forcedAvailable() const { return m_forcedAvailable; }
    bool traceEnabled() const { return m_traceEnabled; }
    const std::optional<IslandCardDemo> &demoCard() const { return m_demoCard; }
    IslandHangingPanel *panel() const { return m_panel.get(); }
    IslandOnboardingCardState *card() const { return m_card.get(); }

    // Coaches `beat` with its try-outs (the coach restarts only for a new beat) and shows the card.
    void begin(OnboardingBeat beat, FirstRunTrials trials, std::function<void()> onFinished, std::function<void()> onSkip);
    // Stops coaching and hides the card.
    void end();
    // The island appeared: a demonstrated card begins, if one is asked for and nothing is coached.
    void start();
    // Shows the card for the active beat, when the island can host it.
    void present();
    // Where the island sits now, and the shortcut labels the coach shows (also the wizard's island step).
    IslandPlacement placement() const;
    IslandOnboardingCardState::Labels labels() const;
    // Where the card's top centre hangs: 8 px under the island's visible bottom, centred on it.
    std::optional<QPointF> cardAnchor() const;
    // The card's window on screen while it is shown, or none: the wizard's page keeps its content out from
    // under it (`cardFrameChanged` as it moves, grows or hides).
    std::optional<QRectF> cardFrame() const;

    // Hands the wizard's state its ways to the island: availability and its changes, begin and end. The
    // wizard calls it on the services it builds its state from.
    void connectFirstRun(FirstRunState::Services &services);

Q_SIGNALS:
    void isAvailableChanged();
    void activeBeatChanged();
    void islandHintsChanged();
    void cardFrameChanged();

private:
    void islandDisplayChanged(bool displayed);
    void coachStageChanged();
    void setPins(bool pins, std::optional<IslandControl> control);
    void trace(const QString &message) const;
    QString activeBeatText() const;
    QuickActionsPanelController *islandController() const;
    bool hasTriggerKey() const;
    void ensureCard();
    void watchCardFrame();

    Services m_services;
    bool m_forcedAvailable = false;
    bool m_traceEnabled = false;
    std::optional<IslandCardDemo> m_demoCard;
    bool m_isAvailable = false;
    std::optional<OnboardingBeat> m_activeBeat;
    bool m_pinsIslandOpen = false;
    std::optional<IslandControl> m_highlightedControl;
    std::unique_ptr<KeyCoach> m_coach;
    std::optional<FirstRunTrials> m_trials;
    std::function<void()> m_onFinished = [] {};
    std::function<void()> m_onSkip = [] {};
    std::optional<KeyCoachStage> m_lastStage;
    DemoTrials m_demoTrials;
    std::unique_ptr<IslandOnboardingCardState> m_card;
    std::unique_ptr<IslandHangingPanel> m_panel;
    std::unique_ptr<QQmlContext> m_cardContext;
    std::unique_ptr<QQmlComponent> m_cardLoader;
    std::unique_ptr<QObject> m_cardComponent;
    QMetaObject::Connection m_dockConnection;
    QPointer<QWindow> m_watchedCard;
};

} // namespace quorvel
