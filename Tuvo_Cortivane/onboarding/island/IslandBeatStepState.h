#pragma once

#include "IslandOnboardingCardState.h"
#include "onboarding/IslandPlacement.h"
#include "onboarding/OnboardingWalk.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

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
    };

    explicit IslandBeatStepState(Services services, QObject *parent = nullptr);

    QString beatName() const { return rawValue(m_services.beat); }
    bool showsPrompt() const;
    QString fallback() const;
    QString headline() const;
    QString pointer() const;
    QVariantList checklist() const;
    QObject *firstRun() const;
    QObject *dictationTrial() const;
    QObject *quickNoteTrial() const;

    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    Services m_services;
};

} // namespace quorvel
