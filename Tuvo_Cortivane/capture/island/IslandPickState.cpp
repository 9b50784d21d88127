#include "IslandPickState.h"

#include "FallbackReasonTexts.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

namespace quorvel {

IslandPickState::IslandPickState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

QString IslandPickState::feedbackText(const DictationInsertOutcome &outcome)
{
    if (outcome.isPaste())
        return QStringLiteral("Inserted · copied");
    return QStringLiteral("Copied · ") + FallbackReasonTexts::of(*outcome.copyOnlyReason).pickLabel;
}

void IslandPickState::pick(const QUuid &recordId, const std::optional<QString> &cleanedText,
                           std::optional<qint32> targetPid)
{
    if (!cleanedText || cleanedText->isEmpty())
        return;
    const quint64 generation = ++m_generation;
    setFeedback(std::nullopt);
    setRunning(true);
    fireAndForget(insertPickedDictation(generation, recordId, *cleanedText, targetPid), QStringLiteral("IslandPick"));
}

void IslandPickState::cancel()
{
    ++m_generation;
    setRunning(false);
}

void IslandPickState::setFeedback(std::optional<PickFeedback> feedback)
{
    if (feedback == m_feedback)
        return;
    m_feedback = std::move(feedback);
    Q_EMIT feedbackChanged();
}

void IslandPickState::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

QCoro::Task<> IslandPickState::insertPickedDictation(quint64 generation, QUuid recordId, QString text,
                                                     std::optional<qint32> pid)
{
    QPointer<IslandPickState> self(this);
    // Only when our own window took the focus is the target no longer in front.
    if (pid && m_setup.ownWindowHasFocus && m_setup.ownWindowHasFocus() && m_setup.activate && m_setup.activate(*pid)
        && m_setup.clock && m_setup.holdsKeyboard) {
        // The window manager hands over the focus in its own time; keys posted before it did would reach
        // our window. Past the ceiling the insertion still decides (it copies when the target is not in front).
        const Clock::Duration ceiling = m_setup.clock->monotonic() + activationCeiling;
        while (!m_setup.holdsKeyboard(*pid) && m_setup.clock->monotonic() < ceiling) {
            co_await m_setup.clock->sleep(focusLook);
            if (!self || generation != m_generation)
                co_return;
        }
    }
    if (generation != m_generation)
        co_return;
    if (!m_setup.insert)
        co_return;
    // Awaited to its end even when a newer pick comes meanwhile: only the report is dropped.
    const DictationInsertOutcome outcome = co_await m_setup.insert(std::move(text), pid);
    if (!self || generation != m_generation)
        co_return;
    setFeedback(PickFeedback{recordId, feedbackText(outcome)});
    if (m_setup.clock)
        co_await m_setup.clock->sleep(feedbackShown);
    if (!self || generation != m_generation)
        co_return;
    setRunning(false);
    if (m_setup.finished)
        m_setup.finished();
}

} // namespace quorvel
