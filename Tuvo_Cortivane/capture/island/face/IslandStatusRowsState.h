#pragma once

#include "IslandConditions.h"
#include "IslandServices.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The one status row under the island's top row: an audio or full-disk warning, the last capture's stop note, a
// failed capture with Cancel, a failed dictation with Retry, or the recordings waiting to upload with
// Retry (all of them). Which row shows is the island's choice; this gives its texts and actions.
// The upload badge's Retry calls `CaptureUploadQueue::retry` for each waiting item.
class IslandStatusRowsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the capture island")
    // "warning", "stopNote", "captureError", "dictationError", "uploadBadge", or empty for none.
    Q_PROPERTY(QString row READ row NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The warning is the full disk's sentence, read whole over several lines.
    Q_PROPERTY(bool wraps READ wraps NOTIFY changed)
    Q_PROPERTY(bool offersDictationRetry READ offersDictationRetry NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)

public:
    static constexpr int rowWidth = 300;
    static inline const QString retryTitle = QStringLiteral("Retry");

    explicit IslandStatusRowsState(IslandServices services, QObject *parent = nullptr);

    void update(const IslandConditions &conditions, const IslandInputs &inputs);

    QString row() const;
    static int width() { return rowWidth; }
    static QString retryLabel() { return retryTitle; }
    const QString &message() const { return m_message; }
    bool wraps() const { return m_wraps; }
    bool offersDictationRetry() const { return m_offersRetry; }
    QString badgeText() const { return badgeText(m_waiting); }
    // "⬆ 1 recording waiting", "⬆ 3 recordings waiting".
    static QString badgeText(int count);

    // The failed capture's ✕: discards it.
    Q_INVOKABLE void cancelCapture();
    // Sends the kept dictation again.
    Q_INVOKABLE void retryDictation();
    // Every waiting recording, looked up again one by one: one gone or no longer waiting is skipped.
    Q_INVOKABLE void retryAll();

Q_SIGNALS:
    void changed();

private:
    IslandServices m_services;
    IslandTray m_tray = IslandTray::none;
    QString m_message;
    bool m_offersRetry = false;
    bool m_wraps = false;
    int m_waiting = 0;
};

} // namespace quorvel
