/*
 * Holds the value types for following one practice note: a phase says where it stands, an event
 * says what just happened, and reduce combines them into the next phase. Both types are built
 * through named factories and carry a kind plus the data for it, so readers check the kind before
 * using a field.
 */
#pragma once

#include "onboarding/QuickNoteResult.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// Where the practice quick note stands. `seconds` belongs to `recording`; `entryId` to `processing`,
// `transcribed` and `ready`; `text` is the transcript of `transcribed` or the message of `failed`.
class QuickNoteTrialPhase
{
public:
    enum class Kind { idle, recording, saving, processing, transcribed, ready, failed };

    static QuickNoteTrialPhase idle() { return QuickNoteTrialPhase(Kind::idle); }
    static QuickNoteTrialPhase recording(int seconds);
    static QuickNoteTrialPhase saving() { return QuickNoteTrialPhase(Kind::saving); }
    static QuickNoteTrialPhase processing(QUuid entryId);
    static QuickNoteTrialPhase transcribed(QUuid entryId, QString transcript);
    static QuickNoteTrialPhase ready(QUuid entryId, QuickNoteResult result);
    static QuickNoteTrialPhase failed(QString message);

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    // A null id in the phases that have no entry.
    const QUuid &entryId() const { return m_entryId; }
    const QString &text() const { return m_text; }
    const QuickNoteResult &result() const { return m_result; }
    // A note exists on the backend.
    bool hasEntry() const { return m_kind == Kind::processing || m_kind == Kind::transcribed || m_kind == Kind::ready; }

    // Compares every field, so two recording phases with different seconds are unequal and a tick
    // counts as a change.
    friend bool operator==(const QuickNoteTrialPhase &, const QuickNoteTrialPhase &) = default;

private:
    // Private, so a kind that needs data cannot be built from outside without its factory asking
    // for that data.
    explicit QuickNoteTrialPhase(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_seconds = 0;
    QUuid m_entryId;
    QString m_text;
    QuickNoteResult m_result;
};

// Something reported about the note. Recording carries the seconds, uploaded the entry id,
// entryTranscribed the transcript, entryReady the result and failed a message; the other kinds
// carry nothing.
class QuickNoteTrialEvent
{
public:
    // The kinds starting with "entry" describe the uploaded note and carry no id, because the
    // phase already holds it. The plain failed kind is separate from entryFailed, which takes its
    // text from failureMessage.
    enum class Kind { recording, uploading, uploaded, entryStillProcessing, entryTranscribed, entryReady, entryFailed, failed, coordinatorIdle };

    static QuickNoteTrialEvent recording(int seconds);
    static QuickNoteTrialEvent uploading() { return QuickNoteTrialEvent(Kind::uploading); }
    static QuickNoteTrialEvent uploaded(QUuid entryId);
    static QuickNoteTrialEvent entryStillProcessing() { return QuickNoteTrialEvent(Kind::entryStillProcessing); }
    static QuickNoteTrialEvent entryTranscribed(QString text);
    static QuickNoteTrialEvent entryReady(QuickNoteResult result);
    static QuickNoteTrialEvent entryFailed() { return QuickNoteTrialEvent(Kind::entryFailed); }
    static QuickNoteTrialEvent failed(QString message);
    static QuickNoteTrialEvent coordinatorIdle() { return QuickNoteTrialEvent(Kind::coordinatorIdle); }

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    const QUuid &entryId() const { return m_entryId; }
    const QString &text() const { return m_text; }
    const QuickNoteResult &result() const { return m_result; }

    friend bool operator==(const QuickNoteTrialEvent &, const QuickNoteTrialEvent &) = default;

private:
    explicit QuickNoteTrialEvent(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_seconds = 0;
    QUuid m_entryId;
    QString m_text;
    QuickNoteResult m_result;
};

namespace QuickNoteTrialReducer {

QString failureMessage();
// Returns a new phase and leaves both arguments untouched.
QuickNoteTrialPhase reduce(const QuickNoteTrialPhase &phase, const QuickNoteTrialEvent &event);

} // namespace QuickNoteTrialReducer

} // namespace quorvel
