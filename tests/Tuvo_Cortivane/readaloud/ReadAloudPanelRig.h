#pragma once

#include "ReadyTask.h"
#include "FakeSpeech.h"
#include "ManualClock.h"

#include "NaturalSpeechEngine.h"
#include "ReadAloudCoordinator.h"
#include "ReadAloudPanelController.h"
#include "ScreenTextCapture.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "speech/InMemorySpeechSynthesizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

namespace quorvel::test {

// The read-aloud coordinator and its panel over a scripted natural voice, a silent system voice and no screen
// capture; the panel's window is made in the engine `engine` gives when it first shows (none: the app's).
struct ReadAloudPanelRig
{
    explicit ReadAloudPanelRig(std::function<QQmlEngine *()> engine)
    {
        players.duration = 10.0;
        reader = new SpeechReader(SpeechReader::Setup{
            .preferences = &preferences,
            .makeNatural =
                [this] {
                    return std::make_unique<NaturalSpeechEngine>(NaturalSpeechEngine::Setup{
                        .synthesize = speech.function(),
                        .players = &players,
                        .clock = &clock,
                        .voiceProvider = [] { return QStringLiteral("nova"); },
                        .scratchRoot = root.path(),
                    });
                },
            // A system voice that says nothing: the panel stays off the desktop's speech service.
            .makeSystem =
                [this] { return std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::Setup{.synthesizer = systemVoice}); },
        });
        ReadAloudCoordinator::Services services;
        services.shortcuts = &shortcuts;
        services.preferences = &preferences;
        services.clock = &clock;
        services.reader = reader;
        services.capture = &capture;
        services.readClipboardText = [] { return test::readyText({}); };
        services.makePanel = [this, engine = std::move(engine)](ReadAloudCoordinator &owner) -> std::unique_ptr<ReadAloudPanelHost> {
            auto panel = std::make_unique<ReadAloudPanelController>(ReadAloudPanelController::Setup{
                .engine = engine(), .coordinator = &owner, .islandVisible = [] { return false; }});
            controller = panel.get();
            return panel;
        };
        coordinator = std::make_unique<ReadAloudCoordinator>(std::move(services));
        reader->setParent(coordinator.get());
    }

    ~ReadAloudPanelRig()
    {
        // The window goes before the coordinator it shows.
        coordinator->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir root;
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ManualClock clock;
    FakeSpeech speech;
    std::shared_ptr<InMemorySpeechSynthesizer> systemVoice = std::make_shared<InMemorySpeechSynthesizer>();
    ScriptedAudioPlayerFactory players;
    UnavailableScreenTextCapture capture;
    SpeechReader *reader = nullptr;
    ReadAloudPanelController *controller = nullptr;
    std::unique_ptr<ReadAloudCoordinator> coordinator;
};

} // namespace quorvel::test
