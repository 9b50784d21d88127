#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// Turns each sample of the call apps whose microphone input runs into prompt effects: offer to record a
// call, hide that offer, or ask whether to stop a recording whose call ended. Pure: the caller samples,
// passes the time in and carries the effects out.
class CallDetectionPolicy
{
public:
    struct Blockers
    {
        bool captureBusy = false;
        bool dictationActive = false;
        bool calendarCardVisible = false;
        bool authenticated = false;

        bool operator==(const Blockers &) const = default;
    };

    struct Effect
    {
        enum class Kind { showPrompt, hidePrompt, showCallEndedPrompt };
        Kind kind = Kind::hidePrompt;
        QString appKey; // set for showPrompt only

        static Effect showPrompt(QString appKey) { return {Kind::showPrompt, std::move(appKey)}; }
        static Effect hidePrompt() { return {Kind::hidePrompt, {}}; }
        static Effect showCallEndedPrompt() { return {Kind::showCallEndedPrompt, {}}; }

        bool operator==(const Effect &) const = default;
    };

    static constexpr double candidateDwell = 8;
    static constexpr double dismissCooldown = 300;
    static constexpr double inactivityGrace = 30;
    static constexpr double callEndGrace = 45;

    // `activeAppKeys` is already filtered by the user's settings.
    std::vector<Effect> evaluate(const std::set<QString> &activeAppKeys, const Blockers &blockers,
                                 const QDateTime &now);
    void dismissed(const QString &appKey, const QDateTime &now);
    void recorded(const QString &appKey, const QDateTime &now);
    void clearEndTracking() { m_endTracking.reset(); }
    void reset();

    // Which app's recorded call is watched for its end, if any.
    std::optional<QString> endTrackingAppKey() const;

    bool operator==(const CallDetectionPolicy &) const = default;

private:
    enum class Answer { recorded, dismissed, alreadyRecording };

    struct EpisodeState
    {
        enum class Kind { candidate, answered, prompting };
        Kind kind = Kind::candidate;
        QDateTime since; // candidate only
        Answer answer = Answer::recorded; // answered only

        bool operator==(const EpisodeState &) const = default;
    };

    struct Episode
    {
        EpisodeState state;
        std::optional<QDateTime> inactiveSince;

        bool operator==(const Episode &) const = default;
    };

    struct EndTracking
    {
        QString appKey;
        std::optional<QDateTime> inactiveSince;
        bool promptShown = false;

        bool operator==(const EndTracking &) const = default;
    };

    std::map<QString, Episode> m_episodes;
    std::map<QString, QDateTime> m_cooldownUntil;
    std::optional<EndTracking> m_endTracking;
};

} // namespace quorvel
