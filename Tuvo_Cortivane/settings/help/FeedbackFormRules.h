#pragma once

#include <QtCore/QString>

namespace quorvel {

// Where a feedback submission stands. `sent` carries whether the server already had it; `failed` the
// sentence to show.
struct FeedbackSubmitState
{
    enum class Kind { idle, sending, sent, failed };

    Kind kind = Kind::idle;
    bool duplicate = false;
    QString message;

    static FeedbackSubmitState idle() { return {}; }
    static FeedbackSubmitState sending() { return {Kind::sending, false, {}}; }
    static FeedbackSubmitState sent(bool duplicate) { return {Kind::sent, duplicate, {}}; }
    static FeedbackSubmitState failed(QString message) { return {Kind::failed, false, std::move(message)}; }

    friend bool operator==(const FeedbackSubmitState &, const FeedbackSubmitState &) = default;
};

// The line beside the send button: nothing, a spinner, or a label with its symbol and tone.
struct FeedbackStatus
{
    enum class Kind { none, progress, label };
    enum class Tone { secondary, warning };

    Kind kind = Kind::none;
    QString text;
    QString symbol;
    Tone tone = Tone::secondary;

    friend bool operator==(const FeedbackStatus &, const FeedbackStatus &) = default;
};

// The feedback form's checks. Lengths are user-perceived characters, so an emoji or a letter with its
// combining marks counts once and a cut never splits one.
namespace FeedbackFormRules {

inline constexpr int titleLimit = 120;
inline constexpr int detailsLimit = 4000;
inline constexpr int titleMinimum = 3;

// Signed in, a trimmed headline of 3 to 120 characters, details (untrimmed) of at most 4,000, and not sending.
bool canSend(bool signedIn, const QString &title, const QString &details, const FeedbackSubmitState &state);
// The first matching row: failure, sending, sent, then for idle nothing / sign in / too short / too long.
FeedbackStatus status(bool signedIn, const QString &title, const QString &details, const FeedbackSubmitState &state);
// The text cut to its first `limit` characters, unchanged when it has no more.
QString limited(const QString &text, int limit);

} // namespace FeedbackFormRules

} // namespace quorvel
