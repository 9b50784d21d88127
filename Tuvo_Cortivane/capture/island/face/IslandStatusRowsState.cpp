/*
 * Supplies the island's one-line status rows: warnings, the stop note, capture and dictation
 * errors, and the count of waiting uploads. update() boils the inputs down to the few values a row
 * needs and signals only when one of them differs; row() then names the row for the view. The
 * actions go straight to the voice, dictation and upload services and do nothing when that service
 * is null.
 */
#include "IslandStatusRowsState.h"

#include "CaptureUploadQueue.h"

namespace quorvel {

IslandStatusRowsState::IslandStatusRowsState(IslandServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void IslandStatusRowsState::update(const IslandConditions &conditions, const IslandInputs &inputs)
{
    QString message;
    bool offersRetry = false;
    // Trays without a case here leave the message empty; the upload badge builds its text from the
    // count instead.
    switch (conditions.tray) {
    case IslandTray::warning: message = conditions.audioWarning.value_or(QString()); break;
    case IslandTray::stopNote: message = inputs.lastStopNote.value_or(QString()); break;
    case IslandTray::captureError: message = inputs.captureErrorMessage; break;
    case IslandTray::dictationError:
        // A disk-full sentence is added after the failure, parted by one space, so one row tells
        // both.
        message = inputs.dictationDiskFull.isEmpty() ? inputs.dictationFailureMessage
                                                     : inputs.dictationFailureMessage + u' ' + inputs.dictationDiskFull;
        offersRetry = inputs.dictationOffersRetry;
        break;
    default: break;
    }
    // The warning arrives as plain text, so a disk-full one is recognised by being equal to either
    // sentence.
    const bool wraps = conditions.tray == IslandTray::warning
                    && (message == inputs.dictationDiskFull || message == inputs.captureDiskFull);
    // Each stored value is compared here; a new one must join both this test and the assignments
    // below, or its change goes unannounced.
    if (conditions.tray == m_tray && message == m_message && offersRetry == m_offersRetry
        && inputs.waitingUploadCount == m_waiting && wraps == m_wraps)
        return;
    m_wraps = wraps;
    m_tray = conditions.tray;
    m_message = message;
    m_offersRetry = offersRetry;
    m_waiting = inputs.waitingUploadCount;
    Q_EMIT changed();
}

// Empty for trays that are not status rows, such as the composer or the call body.
QString IslandStatusRowsState::row() const
{
    switch (m_tray) {
    case IslandTray::warning: return QStringLiteral("warning");
    case IslandTray::stopNote: return QStringLiteral("stopNote");
    case IslandTray::captureError: return QStringLiteral("captureError");
    case IslandTray::dictationError: return QStringLiteral("dictationError");
    case IslandTray::uploadBadge: return QStringLiteral("uploadBadge");
    default: return {};
    }
}

QString IslandStatusRowsState::badgeText(int count)
{
    // Only exactly 1 takes the singular; 0 would read "0 recordings waiting".
    if (count == 1)
        return QStringLiteral("⬆ 1 recording waiting");
    return QStringLiteral("⬆ %1 recordings waiting").arg(count);
}

void IslandStatusRowsState::cancelCapture()
{
    if (m_services.voice)
        m_services.voice->cancelCapture();
}

void IslandStatusRowsState::retryDictation()
{
    if (m_services.dictation)
        m_services.dictation->retry();
}

void IslandStatusRowsState::retryAll()
{
    CaptureUploadQueue *queue = m_services.uploads;
    if (!queue)
        return;
    // Ids first: each retry republishes the list.
    QList<QUuid> waiting;
    // Only ids are kept from this pass, so nothing below refers into a list that a retry may
    // replace.
    for (const PendingCapture &capture : queue->items()) {
        if (capture.status.isWaiting())
            waiting.append(capture.id);
    }
    // The queue looks each one up again, skips one that is gone, hidden from this account or no longer
    // waiting, takes the signed-in owner and clears the next attempt's time.
    for (const QUuid &id : waiting)
        queue->retry(id);
}

} // namespace quorvel
