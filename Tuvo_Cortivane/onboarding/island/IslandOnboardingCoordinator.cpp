/*
 * Joins the wizard's begin and end calls, the island's display changes and the key coach's stage
 * into one state: the active beat, the island's pin with its lit control, and the card window.
 * begin() stores the beat and starts the coach, then present() builds the card on first need and
 * hangs it at the island. Losing the island dismisses the window but keeps the beat, so the same
 * beat is presented again when the island returns; end() clears beat, pin and callbacks. Lambdas
 * handed to other objects hold a QPointer, so they can still be called after the coordinator is
 * gone.
 */
#include "IslandOnboardingCoordinator.h"

#include "FloatingPanel.h"
#include "IslandHangingPanel.h"
#include "QuickActionsCoordinator.h"
#include "QuickActionsPanelController.h"
#include "IslandTrace.h"
#include "DictationTrial.h"
#include "OnboardingTrials.h"
#include "QuickNoteTrial.h"
#include "SystemAudioProbe.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString yesNo(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

IslandOnboardingCoordinator::IslandOnboardingCoordinator(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    const QStringList &arguments = m_services.arguments;
    // Either switch makes the island count as available from the start, and islandDisplayChanged()
    // then ignores real display changes.
    m_forcedAvailable = arguments.contains(u"--demo-island-card"_s)
        || OnboardingTrials::launchArgumentValue(arguments, u"--wizard-island"_s) == u"available"_s;
    m_traceEnabled = IslandTrace::enabledFor(arguments);
    if (const std::optional<QString> card = OnboardingTrials::launchArgumentValue(arguments, u"--demo-island-card"_s))
        m_demoCard = IslandCardDemo::parse(*card, hasTriggerKey());

    m_coach = std::make_unique<KeyCoach>(m_services.coach);
    // Unless forced, availability starts false and changes only through the island's display
    // signal.
    m_isAvailable = m_forcedAvailable;

    const QPointer<IslandOnboardingCoordinator> self(this);
    if (QuickActionsCoordinator *island = m_services.island) {
        // Delivered on the next turn of the run loop, with the value it had when it changed.
        connect(island, &QuickActionsCoordinator::isIslandDisplayedChanged, this, [self, island] {
            // Read here rather than inside the queued call: an island that goes on and then off in
            // one turn arrives as true and then false, not as false twice.
            const bool displayed = island->isIslandDisplayed();
            QMetaObject::invokeMethod(
                self.data(),
                [self, displayed] {
                    if (self)
                        self->islandDisplayChanged(displayed);
                },
                Qt::QueuedConnection);
        });
    }
    // Queued, so the slot runs after begin() has finished and reads the stage current by then. Two
    // changes in one turn can both see the later stage; m_lastStage drops the second.
    connect(m_coach.get(), &KeyCoach::stateChanged, this, &IslandOnboardingCoordinator::coachStageChanged, Qt::QueuedConnection);
}

// After the panel, the members go in reverse order of declaration: the card content before the
// card state, and the card state before the coach it was built with.
IslandOnboardingCoordinator::~IslandOnboardingCoordinator()
{
    // The card's window goes before the state its content reads.
    m_panel.reset();
}

QMetaObject::Connection IslandOnboardingCoordinator::followHints(QObject *context, std::function<void()> changed)
{
    return connect(this, &IslandOnboardingCoordinator::islandHintsChanged, context, std::move(changed));
}

bool IslandOnboardingCoordinator::hasTriggerKey() const
{
    // A stored Globe key counts as none: Fn never reaches programs here.
    return dictationUsesSingleKeyTrigger(m_services.preferences);
}

void IslandOnboardingCoordinator::setEngine(QQmlEngine *engine)
{
    // A later engine is ignored once the panel exists, since the panel, the context and the
    // component were all built with the first one.
    if (m_panel)
        return;
    m_services.engine = engine;
}

void IslandOnboardingCoordinator::trace(const QString &message) const
{
    if (!m_traceEnabled)
        return;
    const QString line = u"🏝️ [IslandOnboarding] "_s + message;
    if (m_services.traceSink)
        m_services.traceSink(line);
    else
        IslandTrace::writeLine(line);
}

QString IslandOnboardingCoordinator::activeBeatText() const
{
    return m_activeBeat ? rawValue(*m_activeBeat) : u"none"_s;
}

QuickActionsPanelController *IslandOnboardingCoordinator::islandController() const
{
    return m_services.island ? m_services.island->panelController() : nullptr;
}

void IslandOnboardingCoordinator::islandDisplayChanged(bool displayed)
{
    // Traced before the checks, so a change that is then ignored still shows up.
    trace(u"availability "_s + yesNo(m_isAvailable) + u" → "_s + yesNo(displayed) + u", beat="_s + activeBeatText());
    if (m_forcedAvailable || displayed == m_isAvailable)
        return;
    m_isAvailable = displayed;
    // Emitted before m_activeBeat is read, so a directly connected listener that begins or ends a
    // beat is taken into account below.
    Q_EMIT isAvailableChanged();
    if (!m_activeBeat)
        return;
    // The beat and its try-outs stay: the card comes back with the island.
    if (!displayed) {
        // Keys first, window second: the card's setKeyFocus hook acts only while the panel has a
        // window.
        if (m_card)
            m_card->takeKeys(false);
        if (m_panel)
            m_panel->dismiss();
        return;
    }
    present();
}

void IslandOnboardingCoordinator::coachStageChanged()
{
    const KeyCoachStage stage = m_coach->state().stage;
    // The coach also signals changes that leave the stage alone, such as a key going down; only a
    // changed stage goes on.
    if (m_lastStage == stage)
        return;
    m_lastStage = stage;
    // begin() leaves the island unpinned on this beat, and delivery is what pins it. The lit
    // control is passed through unchanged, which after begin() on this beat is none.
    if (m_activeBeat == OnboardingBeat::island && stage.kind() == KeyCoachStage::Kind::delivered) {
        trace(u"island beat delivered"_s);
        setPins(true, m_highlightedControl);
    }
}

void IslandOnboardingCoordinator::setPins(bool pins, std::optional<IslandControl> control)
{
    if (pins == m_pinsIslandOpen && control == m_highlightedControl)
        return;
    // Both fields are set before the one signal, so a listener never reads a new pin with an old
    // control.
    m_pinsIslandOpen = pins;
    m_highlightedControl = control;
    Q_EMIT islandHintsChanged();
}

// A second call for the beat already active replaces only the two callbacks and presents the card
// again; the coach keeps its progress and the first trials stay in use.
void IslandOnboardingCoordinator::begin(OnboardingBeat beat, FirstRunTrials trials, std::function<void()> onFinished,
                                        std::function<void()> onSkip)
{
    // An empty function becomes a no-op, because calling an empty std::function throws and the
    // card's hooks call these unchecked.
    m_onFinished = onFinished ? std::move(onFinished) : [] {};
    m_onSkip = onSkip ? std::move(onSkip) : [] {};
    trace(u"begin "_s + rawValue(beat) + u" (active="_s + activeBeatText() + u")"_s);
    if (m_activeBeat != beat) {
        m_trials = trials;
        m_activeBeat = beat;
        m_coach->start(beat, trials, hasTriggerKey());
        const bool meeting = beat == OnboardingBeat::meeting;
        // Only the meeting beat starts pinned and lit. Going from meeting to island therefore
        // calls setPins(false, none), which lets the island close again until delivery.
        setPins(meeting, meeting ? std::optional(IslandControl::meeting) : std::nullopt);
        // Has to follow the coach's start(), which clears the frozen flag and builds a fresh
        // state. Once frozen, the coach ignores keys, hover and trial phases, so the demonstrated
        // state stays put.
        if (m_demoCard && m_demoCard->beat == beat) {
            m_coach->setFrozen(true);
            m_coach->setDemonstratedState(m_demoCard->state, m_demoCard->state.keyIsDown);
        }
        // A card that exists switches beat here; one not made yet gets its show() from present().
        if (m_card)
            m_card->show(beat, trials);
        Q_EMIT activeBeatChanged();
    }
    present();
}

IslandPlacement IslandOnboardingCoordinator::placement() const
{
    return IslandOnboardingCardState::currentPlacement(islandController());
}

IslandOnboardingCardState::Labels IslandOnboardingCoordinator::labels() const
{
    return m_services.labels ? m_services.labels() : IslandOnboardingCardState::Labels{};
}

std::optional<QPointF> IslandOnboardingCoordinator::cardAnchor() const
{
    QuickActionsPanelController *controller = islandController();
    return controller ? controller->anchorBelowIsland() : std::nullopt;
}

std::optional<QRectF> IslandOnboardingCoordinator::cardFrame() const
{
    QQuickWindow *window = m_panel ? m_panel->panel() : nullptr;
    // A panel can have a window that is not on screen, so visibility is checked as well as
    // existence.
    if (!window || !window->isVisible())
        return std::nullopt;
    return QRectF(window->geometry());
}

void IslandOnboardingCoordinator::watchCardFrame()
{
    QQuickWindow *window = m_panel ? m_panel->panel() : nullptr;
    // present() comes here each time, and m_watchedCard keeps one window from being connected
    // twice. As a QPointer it turns null when the window is destroyed, so a successor is connected
    // even at the same address.
    if (!window || window == m_watchedCard)
        return;
    m_watchedCard = window;
    connect(window, &QWindow::xChanged, this, &IslandOnboardingCoordinator::cardFrameChanged);
    connect(window, &QWindow::yChanged, this, &IslandOnboardingCoordinator::cardFrameChanged);
    connect(window, &QWindow::widthChanged, this, &IslandOnboardingCoordinator::cardFrameChanged);
    connect(window, &QWindow::heightChanged, this, &IslandOnboardingCoordinator::cardFrameChanged);
    connect(window, &QWindow::visibleChanged, this, &IslandOnboardingCoordinator::cardFrameChanged);
    // Covers any move or showing that happened before the connections were made.
    Q_EMIT cardFrameChanged();
}

void IslandOnboardingCoordinator::ensureCard()
{
    // Builds everything once. Without an engine nothing is made, and the next present() tries
    // again.
    if (m_card || !m_services.engine)
        return;
    const QPointer<IslandOnboardingCoordinator> self(this);
    m_card = std::make_unique<IslandOnboardingCardState>(IslandOnboardingCardState::Services{
        .coach = *m_coach,
        .labels = m_services.labels,
        .typesIntoOtherPrograms = m_services.typesIntoOtherPrograms,
        .placement = [self] { return IslandOnboardingCardState::currentPlacement(self ? self->islandController() : nullptr); },
        .dictationRecorder = m_services.dictationRecorder,
        .voiceRecorder = m_services.voiceRecorder,
        .finish =
            [self] {
                // Looked up at the time of the call: the card outlives a beat, so it reports to
                // the latest begin(), or to a no-op after end().
                if (self)
                    self->m_onFinished();
            },
        .skip =
            [self] {
                if (self)
                    self->m_onSkip();
            },
        .setKeyFocus =
            [self](bool focus) {
                // The panel is made after the card state, so this hook checks for it, and for its
                // window, on each call.
                if (self && self->m_services.setKeyFocus && self->m_panel && self->m_panel->panel())
                    self->m_services.setKeyFocus(self->m_panel->panel(), focus);
            },
        // The card hangs from the island, in its layer.
        .takesKeyboard = [] { return FloatingPanel::takesKeyboard(FloatingPanel::Layer::overTheApp); },
    });
    m_panel = std::make_unique<IslandHangingPanel>(
        IslandHangingPanel::Configuration{.identifier = cardIdentifier, .width = cardWidth, .keepsBelowMenuBar = true},
        *m_services.engine, m_services.screens);
    // A child of the root context, so the state's name is visible to the card's content but not to
    // the engine's other documents. It must live as long as that content.
    m_cardContext = std::make_unique<QQmlContext>(m_services.engine->rootContext());
    m_cardContext->setContextProperty(u"islandOnboardingCardState"_s, m_card.get());
    m_cardLoader = std::make_unique<QQmlComponent>(m_services.engine);
    // The root of this small document is itself a Component, so creating it yields a QQmlComponent
    // instead of an item. present() casts to that type and hands it to the panel. The Loader
    // inside passes the card state in as an initial property.
    m_cardLoader->setData("import QtQuick\nComponent { Loader { Component.onCompleted: setSource("
                          "\"qrc:/TuvoCortivane/Onboarding/island/IslandOnboardingCard.qml\", {cardState: islandOnboardingCardState}) } }\n",
                          QUrl(u"qrc:/onboarding-card/CardContent.qml"_s));
    m_cardComponent.reset(m_cardLoader->create(m_cardContext.get()));
}

void IslandOnboardingCoordinator::present()
{
    const std::optional<QPointF> anchor = cardAnchor();
    trace(u"present available="_s + yesNo(m_isAvailable) + u" beat="_s + activeBeatText() + u" trials="_s
          + yesNo(m_trials.has_value()) + u" anchor="_s + (anchor ? IslandTrace::text(*anchor) : u"none"_s));
    // May be called in any state. If the island is missing, the beat is kept and
    // islandDisplayChanged() calls again once it shows.
    if (!m_isAvailable || !m_trials || !m_activeBeat)
        return;
    // Taken before ensureCard(): a new card has no beat yet and needs show(), while an existing
    // one got it in begin() and only refreshes.
    const bool made = !m_card;
    ensureCard();
    if (!m_card)
        return;
    if (made)
        m_card->show(*m_activeBeat, *m_trials);
    else
        m_card->refresh();
    // The placement label follows the island's dock.
    disconnect(m_dockConnection);
    // The controller is looked up anew at each present, and the earlier connection is dropped
    // first so that one dock change gives one refresh.
    if (QuickActionsPanelController *controller = islandController())
        m_dockConnection = connect(controller, &QuickActionsPanelController::dockStateChanged, m_card.get(),
                                   &IslandOnboardingCardState::refresh);
    const QPointer<IslandOnboardingCoordinator> self(this);
    // The anchor goes in as a function, so the panel can ask for the current position whenever it
    // needs it.
    m_panel->present(
        islandController(), [self] { return self ? self->cardAnchor() : std::nullopt; },
        qobject_cast<QQmlComponent *>(m_cardComponent.get()));
    m_panel->reanchor();
    // Comes after the panel's present(), since there may be no window to watch before it.
    watchCardFrame();
}

void IslandOnboardingCoordinator::end()
{
    // A card still on screen without a beat is taken down too. With neither, a repeated end() does
    // nothing.
    const bool cardShown = m_panel && m_panel->panel() && m_panel->panel()->isVisible();
    if (!m_activeBeat && !cardShown)
        return;
    // stop() may still call into the dictation trial, so end() has to run before the owner of the
    // trials destroys them.
    m_coach->stop();
    if (m_card)
        m_card->takeKeys(false);
    if (m_panel)
        m_panel->dismiss();
    setPins(false, std::nullopt);
    const bool hadBeat = m_activeBeat.has_value();
    m_activeBeat.reset();
    m_trials.reset();
    m_onFinished = [] {};
    m_onSkip = [] {};
    // Sent last, when beat, trials, pin and callbacks are already cleared, so a listener may begin
    // a new beat from it.
    if (hadBeat)
        Q_EMIT activeBeatChanged();
}

void IslandOnboardingCoordinator::start()
{
    // An active beat, demonstrated or not, is left alone when the island appears again.
    if (!m_demoCard || m_activeBeat || m_services.arguments.contains(u"--force-first-run"_s) || !m_services.makeDemoTrials)
        return;
    DemoTrials made = m_services.makeDemoTrials(OnboardingTrials::demoTrialState(m_services.arguments, hasTriggerKey()));
    // Activated before begin(), because on the dictation and quick note beats the coach reads the
    // trial's phase as soon as it starts.
    if (made.dictation)
        made.dictation->activate();
    if (made.quickNote)
        made.quickNote->activate();
    begin(m_demoCard->beat, FirstRunTrials{made.dictation.get(), made.quickNote.get(), made.systemAudio.get()}, [] {}, [] {});
    if (m_demoTrials.dictation && m_demoTrials.dictation != made.dictation)
        m_demoTrials.dictation->deactivate();
    if (m_demoTrials.quickNote && m_demoTrials.quickNote != made.quickNote)
        m_demoTrials.quickNote->deactivate();
    // The old set is released only now, deactivated and after begin() has given the coach and the
    // card the new one; they hold plain pointers into it.
    m_demoTrials = std::move(made);
}

void IslandOnboardingCoordinator::connectFirstRun(FirstRunState::Services &services)
{
    const QPointer<IslandOnboardingCoordinator> self(this);
    services.islandAvailable = [self] { return self && self->isAvailable(); };
    services.observeIslandAvailable = [self](QObject *context, std::function<void(bool)> changed) {
        if (!self)
            return;
        // Unlike the island's own signal, the value is read when the queued call runs: after on
        // and then off in one turn, both calls report false. The present value is not sent on
        // subscribing, so ask islandAvailable for it.
        QObject::connect(
            self.data(), &IslandOnboardingCoordinator::isAvailableChanged, context,
            [self, changed = std::move(changed)] {
                if (self)
                    changed(self->isAvailable());
            },
            Qt::QueuedConnection);
    };
    services.beginIslandBeat = [self](OnboardingBeat beat, FirstRunTrials trials, std::function<void()> finished,
                                      std::function<void()> skip) {
        if (self)
            self->begin(beat, trials, std::move(finished), std::move(skip));
    };
    services.endIslandBeat = [self] {
        if (self)
            self->end();
    };
}

} // namespace quorvel
