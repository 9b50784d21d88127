/*
 * Turns the first-run state and a few injected callbacks into the values a QML page binds to for
 * one beat. Nothing is cached: the getters work out their answer on each call, and four signals of
 * the first-run state lead to refresh, whose changed signal makes QML read them again. The coach
 * card's frame has a signal of its own, so a moving card does not rebuild the checklist.
 */
#include "IslandBeatStepState.h"

#include "DictationTrial.h"
#include "FirstRunState.h"
#include "QuickNoteTrial.h"
#include "onboarding/IslandOnboardingCopy.h"

using namespace Qt::StringLiterals;

namespace quorvel {

IslandBeatStepState::IslandBeatStepState(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // The state is held by reference, so it must outlive this object.
    FirstRunState &state = m_services.state;
    connect(&state, &FirstRunState::islandAvailableChanged, this, &IslandBeatStepState::refresh);
    connect(&state, &FirstRunState::completedBeatsChanged, this, &IslandBeatStepState::refresh);
    connect(&state, &FirstRunState::trialsChanged, this, &IslandBeatStepState::refresh);
    connect(&state, &FirstRunState::indexChanged, this, &IslandBeatStepState::refresh);
    if (m_services.observeCardFrame)
        m_services.observeCardFrame(this, [this] { Q_EMIT coachCardFrameChanged(); });
}

bool IslandBeatStepState::showsPrompt() const
{
    return m_services.state.islandAvailable() || m_services.beat == OnboardingBeat::island;
}

QString IslandBeatStepState::fallback() const
{
    return showsPrompt() ? QString() : rawValue(m_services.beat);
}

QString IslandBeatStepState::headline() const
{
    return QString::fromUtf16(IslandOnboardingCopy::setupTitle);
}

QString IslandBeatStepState::pointer() const
{
    return IslandOnboardingCopy::pointer(m_services.placement ? m_services.placement() : IslandPlacement::floating);
}

QVariantList IslandBeatStepState::checklist() const
{
    const IslandOnboardingCardState::Labels labels = m_services.labels ? m_services.labels() : IslandOnboardingCardState::Labels{};
    const QStringList hints = IslandOnboardingCopy::steps(labels.dictation, labels.holdToTalk, labels.quickNote, labels.meeting);
    const QList<OnboardingBeat> beats = allOnboardingBeats();
    const qsizetype own = beats.indexOf(m_services.beat);
    QVariantList rows;
    // Beats and hints pair up by position, and the loop ends with the shorter list. With own at 2,
    // rows 0 and 1 are done, row 2 is current, and rows 2 and 3 are done only if already
    // delivered.
    for (qsizetype at = 0; at < beats.size() && at < hints.size(); ++at) {
        // Earlier beats count as done even when their try-out never succeeded.
        const bool done = m_services.state.beatDelivered(beats.at(at)) || at < own;
        rows.append(QVariantMap{{u"beat"_s, rawValue(beats.at(at))},
                                {u"text"_s, hints.at(at)},
                                {u"done"_s, done},
                                {u"current"_s, at == own}});
    }
    return rows;
}

QRectF IslandBeatStepState::coachCardFrame() const
{
    // A missing callback and a card that is not shown both give the empty rectangle.
    return m_services.cardFrame ? m_services.cardFrame().value_or(QRectF()) : QRectF();
}

QObject *IslandBeatStepState::firstRun() const
{
    return &m_services.state;
}

QObject *IslandBeatStepState::dictationTrial() const
{
    return m_services.state.dictationTrial();
}

QObject *IslandBeatStepState::quickNoteTrial() const
{
    return m_services.state.quickNoteTrial();
}

} // namespace quorvel
