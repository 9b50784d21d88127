#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What the disk refused of each recording the app makes, and the one sentence every view of that
// recording shows for it (the island, the cards, the recording panel, the companion, the dashboard,
// the note composer). The recorders, the upload queue's record and the dictation's retained audio report
// here; a refusal lasts until its owner clears it (a new start, the recording dismissed, the audio sent).
// UI-thread only.
class RecordingDiskNotice : public QObject
{
    Q_OBJECT

public:
    // The recordings, by who owns them.
    enum class Recording { capture, dictation, take };
    // What of a recording the disk refused.
    enum class Refusal {
        // The audio file ends where the disk filled; the recording stopped there.
        audioCut,
        // The audio waits in memory for room (a meeting).
        meetingHeld,
        // The audio is held in memory and sent from there (a dictation).
        dictationHeld,
        // The record of a finished recording waiting to upload could not be written.
        record,
        // A dictation that failed to send is held in memory only.
        retained,
    };

    static QString sentence(Refusal refusal);

    RecordingDiskNotice() = default;
    // Never destroyed: recorders may report while the process ends.
    static RecordingDiskNotice &shared();

    void refuse(Recording recording, Refusal refusal);
    // Nothing of `recording` is refused any more.
    void clear(Recording recording);
    // Clears only while the refusal is `refusal`.
    void clear(Recording recording, Refusal refusal);

    std::optional<Refusal> refusal(Recording recording) const;
    // The sentence for what the disk refused of `recording`; empty when it refused nothing.
    QString sentenceFor(Recording recording) const;

Q_SIGNALS:
    void changed();

private:
    std::optional<Refusal> &slot(Recording recording);

    std::optional<Refusal> m_capture;
    std::optional<Refusal> m_dictation;
    std::optional<Refusal> m_take;
};

} // namespace quorvel
