#pragma once

#include "IslandOnboardingCardState.h"
#include "onboarding/IslandPlacement.h"
#include "onboarding/OnboardingWalk.h"

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

class FirstRunState;

// The wizard's page for one island beat: while the island is on screen it sends the user there (the
// headline, where the island sits, the checklist of the four beats); without the island it names the
// beat's in-window try-out instead (the island beat keeps its prompt). Read again whenever the wizard's
// state changes. UI thread only.
class IslandBeatStepState final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the first-run wizard")
    Q_PROPERTY(QString beat READ beatName CONSTANT)
    Q_PROPERTY(bool showsPrompt READ showsPrompt NOTIFY changed)
    // "dictate", "quickNote", "meeting" or empty: the try-out shown in the prompt's place.
    Q_PROPERTY(QString fallback READ fallback NOTIFY changed)
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString pointer READ pointer NOTIFY changed)
    // One {text, done, current} per beat, island first.
    Q_PROPERTY(QVariantList checklist READ checklist NOTIFY changed)
    // The island's coach card on screen (global coordinates), empty while none is shown: the prompt lays
    // out in the room below it.
    Q_PROPERTY(QRectF coachCardFrame READ coachCardFrame NOTIFY coachCardFrameChanged)
    Q_PROPERTY(QObject *firstRun READ firstRun CONSTANT)
    // The wizard's try-outs, for the in-window fall-backs.
    Q_PROPERTY(QObject *dictationTrial READ dictationTrial CONSTANT)
    Q_PROPERTY(QObject *quickNoteTrial READ quickNoteTrial CONSTANT)

public:
    struct Services
    {
        FirstRunState &state;
        OnboardingBeat beat;
        std::function<IslandOnboardingCardState::Labels()> labels;
        std::function<IslandPlacement()> placement;
        // Where the coach card hangs while shown, and a way to hear it change (for as long as `context` lives).
        std::function<std::optional<QRectF>()> cardFrame;
        std::function<void(QObject *context, std::function<void()> changed)> observeCardFrame;
    };

    explicit IslandBeatStepState(Services services, QObject *parent = nullptr);

    QString beatName() const { return rawValue(m_services.beat); }
    bool showsPrompt() const;
    QString fallback() const;
    QString headline() const;
    QString pointer() const;
    QVariantList checklist() const;
    QRectF coachCardFrame() const;
    QObject *firstRun() const;
    QObject *dictationTrial() const;
    QObject *quickNoteTrial() const;

    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    void coachCardFrameChanged();

private:
    Services m_services;
};

} // namespace quorvel
