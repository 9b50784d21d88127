/*
 * Keeps at most one disk refusal for each kind of recording and turns it into the sentence to
 * show. Refusals enter through refuse() and leave through the two clear() overloads, which reach
 * the matching field through slot(). changed() goes out only when a stored value really changes
 * and carries no data, so a listener asks refusal() or sentenceFor() again.
 */
#include "support/RecordingDiskNotice.h"

#include "support/Logger.h"

namespace quorvel {

QString RecordingDiskNotice::sentence(Refusal refusal)
{
    switch (refusal) {
    case Refusal::audioCut:
        return QStringLiteral("This computer's disk is full, so the recording stopped. What was recorded until then is kept.");
    case Refusal::meetingHeld:
        return QStringLiteral("This computer's disk is full: the meeting's audio waits in memory until there is room.");
    case Refusal::dictationHeld:
        return QStringLiteral("This computer's disk is full: this dictation is held in memory and sent when you stop.");
    case Refusal::record:
        return QStringLiteral("This computer's disk is full, so the recording couldn't be queued for upload. What was "
                              "recorded is kept on this computer.");
    case Refusal::retained:
        return QStringLiteral("This computer's disk is full, so your last dictation is held in memory only until Tuvo "
                              "quits.");
    }
    // Reached only with a value outside the enum. With no default case, a compiler can still warn
    // when a new refusal has no sentence.
    return {};
}

RecordingDiskNotice &RecordingDiskNotice::shared()
{
    static RecordingDiskNotice *const instance = new RecordingDiskNotice();
    return *instance;
}

std::optional<RecordingDiskNotice::Refusal> &RecordingDiskNotice::slot(Recording recording)
{
    switch (recording) {
    case Recording::capture: return m_capture;
    case Recording::dictation: return m_dictation;
    case Recording::take: return m_take;
    }
    return m_capture;
}

void RecordingDiskNotice::refuse(Recording recording, Refusal refusal)
{
    std::optional<Refusal> &current = slot(recording);
    // Reporting the same refusal again neither logs nor emits. An empty optional equals no
    // refusal, so the first report passes, and a different refusal replaces the one before.
    if (current == refusal)
        return;
    current = refusal;
    Logger(QStringLiteral("RecordingDiskNotice")).warning(u"⚠️", QStringLiteral("the disk refused a recording: ") + sentence(refusal));
    Q_EMIT changed();
}

void RecordingDiskNotice::clear(Recording recording)
{
    std::optional<Refusal> &current = slot(recording);
    if (!current)
        return;
    // Emptied before the signal, so a slot that reads refusal() sees the new state.
    current.reset();
    Q_EMIT changed();
}

void RecordingDiskNotice::clear(Recording recording, Refusal refusal)
{
    // With `record` stored, clearing `audioCut` changes nothing, so a late clear can't wipe a
    // newer refusal.
    if (slot(recording) == refusal)
        clear(recording);
}

std::optional<RecordingDiskNotice::Refusal> RecordingDiskNotice::refusal(Recording recording) const
{
    switch (recording) {
    case Recording::capture: return m_capture;
    case Recording::dictation: return m_dictation;
    case Recording::take: return m_take;
    }
    return std::nullopt;
}

QString RecordingDiskNotice::sentenceFor(Recording recording) const
{
    const std::optional<Refusal> current = refusal(recording);
    return current ? sentence(*current) : QString();
}

} // namespace quorvel
