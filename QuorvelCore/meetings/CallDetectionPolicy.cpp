/*
 * Keeps one episode per active call app and moves it from candidate to prompting to answered. Each
 * evaluate() call steps the active apps, then ages the absent ones, then checks whether the
 * recorded call has ended, and returns the resulting effects in that order. dismissed() and
 * recorded() answer an episode between evaluations. Cooldowns and the end watch are kept apart
 * from the episodes, so they outlive them.
 */
#include "meetings/CallDetectionPolicy.h"

#include <algorithm>

namespace quorvel {

namespace {

double elapsedSeconds(const QDateTime &from, const QDateTime &to)
{
    // Keeps fractions of a second. The result is negative when `to` is earlier, so a clock set
    // back delays a threshold and does not trip it.
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

std::vector<CallDetectionPolicy::Effect> CallDetectionPolicy::evaluate(const std::set<QString> &activeAppKeys,
                                                                         const Blockers &blockers,
                                                                         const QDateTime &now)
{
    using Kind = EpisodeState::Kind;
    const auto isPrompting = [](const auto &entry) { return entry.second.state.kind == Kind::prompting; };
    std::vector<Effect> effects;

    // Signing out drops episodes and the end watch but keeps the cooldowns, so a recent dismissal
    // still counts after signing in again.
    if (!blockers.authenticated) {
        if (std::any_of(m_episodes.begin(), m_episodes.end(), isPrompting))
            effects.push_back(Effect::hidePrompt());
        m_episodes.clear();
        m_endTracking.reset();
        return effects;
    }

    // Tracks that at most one prompt is up: while one app prompts, other candidates wait even when
    // their dwell is over.
    bool promptShowing = std::any_of(m_episodes.begin(), m_episodes.end(), isPrompting);
    const bool blocked = blockers.captureBusy || blockers.dictationActive || blockers.calendarCardVisible;

    // std::set iterates in ascending key order, so the lower key wins a shared dwell.
    for (const auto &key : activeAppKeys) {
        auto found = m_episodes.find(key);
        if (found != m_episodes.end()) {
            Episode &episode = found->second;
            episode.inactiveSince.reset();
            if (episode.state.kind == Kind::prompting && blockers.calendarCardVisible) {
                // Back-dated so the prompt returns as soon as the calendar card goes.
                episode.state = {Kind::candidate, now.addMSecs(qint64(-candidateDwell * 1000)), {}};
                effects.push_back(Effect::hidePrompt());
                promptShowing = false;
            }
            // Blockers do not restart the dwell. With samples at 0, 3, 6 and 9 s the prompt comes
            // at 9 s; if blocked then, it comes at the first unblocked evaluation with no other
            // prompt up.
            if (episode.state.kind == Kind::candidate && elapsedSeconds(episode.state.since, now) >= candidateDwell
                && !blocked && !promptShowing) {
                episode.state = {Kind::prompting, {}, {}};
                effects.push_back(Effect::showPrompt(key));
                promptShowing = true;
            }
            continue;
        }
        // A call first seen during a cooldown or a capture starts as answered and stays so while
        // its app remains active. Rejoining 240 s after a dismissal therefore gives no prompt,
        // even once the 300 s have passed.
        Episode fresh;
        const auto cooldown = m_cooldownUntil.find(key);
        if (cooldown != m_cooldownUntil.end() && cooldown->second > now)
            fresh.state = {Kind::answered, {}, Answer::dismissed};
        else if (blockers.captureBusy)
            fresh.state = {Kind::answered, {}, Answer::alreadyRecording};
        else
            fresh.state = {Kind::candidate, now, {}};
        m_episodes.emplace(key, fresh);
    }

    for (auto it = m_episodes.begin(); it != m_episodes.end();) {
        if (activeAppKeys.contains(it->first)) {
            ++it;
            continue;
        }
        Episode &episode = it->second;
        // A candidate gets no grace: one absent sample erases it, and the dwell starts over on its
        // return.
        if (episode.state.kind == Kind::candidate) {
            it = m_episodes.erase(it);
        } else if (!episode.inactiveSince) {
            // The first absent sample only notes the time. Absent from 0 s on, a prompting or
            // answered episode is erased at the first evaluation at or after 30 s; a return before
            // that clears the mark.
            episode.inactiveSince = now;
            ++it;
        } else if (elapsedSeconds(*episode.inactiveSince, now) >= inactivityGrace) {
            if (episode.state.kind == Kind::prompting)
                effects.push_back(Effect::hidePrompt());
            it = m_episodes.erase(it);
        } else {
            ++it;
        }
    }

    // Runs on its own clock, as the 45 s here exceed the 30 s after which the episode is erased.
    // promptShown survives a return of the app, so one recording is asked about at most once.
    if (m_endTracking) {
        if (activeAppKeys.contains(m_endTracking->appKey)) {
            m_endTracking->inactiveSince.reset();
        } else if (!m_endTracking->inactiveSince) {
            m_endTracking->inactiveSince = now;
        } else if (!m_endTracking->promptShown
                   && elapsedSeconds(*m_endTracking->inactiveSince, now) >= callEndGrace) {
            m_endTracking->promptShown = true;
            effects.push_back(Effect::showCallEndedPrompt());
        }
    }
    return effects;
}

// The cooldown is stored even without an episode, so it also covers a call whose episode has
// already been erased.
void CallDetectionPolicy::dismissed(const QString &appKey, const QDateTime &now)
{
    const auto found = m_episodes.find(appKey);
    if (found != m_episodes.end())
        found->second.state = {EpisodeState::Kind::answered, {}, Answer::dismissed};
    m_cooldownUntil[appKey] = now.addMSecs(qint64(dismissCooldown * 1000));
}

void CallDetectionPolicy::recorded(const QString &appKey, const QDateTime &)
{
    const auto found = m_episodes.find(appKey);
    const EpisodeState state{EpisodeState::Kind::answered, {}, Answer::recorded};
    // Without an episode one is created as answered, so the call being recorded is not offered
    // again.
    if (found != m_episodes.end())
        found->second.state = state;
    else
        m_episodes.emplace(appKey, Episode{state, std::nullopt});
    m_endTracking = EndTracking{appKey, std::nullopt, false};
}

void CallDetectionPolicy::reset()
{
    m_episodes.clear();
    m_cooldownUntil.clear();
    m_endTracking.reset();
}

std::optional<QString> CallDetectionPolicy::endTrackingAppKey() const
{
    if (!m_endTracking)
        return std::nullopt;
    return m_endTracking->appKey;
}

} // namespace quorvel
