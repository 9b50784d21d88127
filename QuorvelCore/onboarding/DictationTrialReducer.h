/*
 * Defines two small value types, the phase of a practice dictation and the event that moves it on,
 * and the function that combines them. Both types are built through named factories, which fill
 * the fields a kind does not use with 0 or an empty string. `reduce` stores nothing, so the caller
 * keeps the phase it returns and passes it in again with the next event.
 */
#pragma once

#include <QtCore/QString>

namespace quorvel {

// Where the practice dictation stands. `seconds` belongs to `listening`, `text` to `inserted` and
// `failed` (its message).
class DictationTrialPhase
{
public:
    // A run in which nothing was heard also ends as `failed`; only the text tells it from other
    // failures.
    enum class Kind { idle, listening, transcribing, inserted, failed };

    static DictationTrialPhase idle() { return {Kind::idle, 0, {}}; }
    static DictationTrialPhase listening(int seconds) { return {Kind::listening, seconds, {}}; }
    static DictationTrialPhase transcribing() { return {Kind::transcribing, 0, {}}; }
    static DictationTrialPhase inserted(QString text) { return {Kind::inserted, 0, std::move(text)}; }
    static DictationTrialPhase failed(QString message) { return {Kind::failed, 0, std::move(message)}; }

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    // The inserted text or the failure's message.
    const QString &text() const { return m_text; }
    bool isInserted() const { return m_kind == Kind::inserted; }

    // Compares all three fields, so listening(3) and listening(4) are different phases although
    // their kind is the same.
    friend bool operator==(const DictationTrialPhase &, const DictationTrialPhase &) = default;

private:
    // Private, so that no caller can pair a kind with a value it does not carry, such as `idle`
    // with a text.
    DictationTrialPhase(Kind kind, int seconds, QString text) : m_kind(kind), m_seconds(seconds), m_text(std::move(text)) {}

    Kind m_kind;
    int m_seconds;
    QString m_text;
};

// One step reported to the reducer. `seconds` has a meaning for `listening`, `text` for
// `delivered` (the words) and `failed` (the message).
class DictationTrialEvent
{
public:
    // A kind added here needs its own case in `reduce`; without one the event leaves the phase
    // unchanged.
    enum class Kind { listening, transcribing, delivered, failed, nothingHeard, coordinatorIdle };

    static DictationTrialEvent listening(int seconds) { return {Kind::listening, seconds, {}}; }
    static DictationTrialEvent transcribing() { return {Kind::transcribing, 0, {}}; }
    static DictationTrialEvent delivered(QString text) { return {Kind::delivered, 0, std::move(text)}; }
    static DictationTrialEvent failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
    static DictationTrialEvent nothingHeard() { return {Kind::nothingHeard, 0, {}}; }
    static DictationTrialEvent coordinatorIdle() { return {Kind::coordinatorIdle, 0, {}}; }

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    const QString &text() const { return m_text; }

    friend bool operator==(const DictationTrialEvent &, const DictationTrialEvent &) = default;

private:
    DictationTrialEvent(Kind kind, int seconds, QString text) : m_kind(kind), m_seconds(seconds), m_text(std::move(text)) {}

    Kind m_kind;
    int m_seconds;
    QString m_text;
};

namespace DictationTrialReducer {

QString nothingHeardMessage();
DictationTrialPhase reduce(const DictationTrialPhase &phase, const DictationTrialEvent &event);

} // namespace DictationTrialReducer

} // namespace quorvel
