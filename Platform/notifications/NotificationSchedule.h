#pragma once

#include "notifications/NotificationRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class LatestFileWriter;

// The notification requests waiting for their date, kept in one JSON file (owner-only) that is replaced
// whole on every change, so a crash leaves the old or the new schedule, never a mix. The desktop's
// notification service keeps no schedule, so this file is the only one. It also keeps what was shown:
// the service's ids of our notifications (so their buttons still answer after a restart) and the
// instant each identifier was last shown for (so a re-add for that instant shows nothing). Memory is the
// schedule: each change is handed to a writer that rewrites the file (0600) off the caller's thread; a
// damaged file is moved to ".damaged". Due requests stay until shown: a missing service keeps them for the
// next occasion, a refusal drops them. A daily request missed on several days while the app was closed gives
// one notification. Ids of another service instance are dropped.
class NotificationSchedule
{
public:
    // A notification the service shows for us under `serverId`.
    struct Shown
    {
        uint serverId = 0;
        // The bus name of the service that gave the id: another service may give it to others.
        QString owner;
        NotificationRequest request;
        QStringList actionKeys;

        friend bool operator==(const Shown &, const Shown &) = default;
    };

    // `clock` times the retries of a refused write (none: the system clock).
    explicit NotificationSchedule(QString filePath, Clock *clock = nullptr);
    // Waits for the file to hold the last change.
    ~NotificationSchedule();

    // $XDG_DATA_HOME/Quorvel/scheduled-notifications.json
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }
    // In the order they were first added.
    const QList<NotificationRequest> &requests() const { return m_requests; }

    // Adds the request or replaces the one with its identifier at once, and ends once the file holds it; throws
    // UserNotificationError (notSaved) with this change undone, where nothing changed it since, when the file
    // cannot be written. `instant` is the moment a calendar
    // request was made for (a later change of zone never makes it fire before that moment), and when a
    // daily or interval request was added (which its dates count from).
    QCoro::Task<> put(NotificationRequest request, std::optional<QDateTime> instant = std::nullopt);
    // Withdraws the requests with these identifiers; answers how many went.
    qsizetype remove(const QStringList &identifiers);
    std::optional<NotificationRequest> find(const QString &identifier) const;
    // The requests whose moment in `zone` is not later than `now`, and those naming no moment. They stay
    // until the caller removes them, so a crash before they were shown loses none.
    QList<NotificationRequest> due(const QDateTime &now, const QTimeZone &zone) const;
    // The earliest moment in `zone` later than `now`.
    std::optional<QDateTime> earliestAfter(const QDateTime &now, const QTimeZone &zone) const;
    // When the request fires in `zone`: a calendar request at its wall-clock time there, but never before
    // the moment it was made for; a daily one at its first time after it was added or last shown; an
    // interval one its seconds after it was added. Invalid when its trigger names no moment.
    QDateTime fireAt(const NotificationRequest &request, const QTimeZone &zone) const;

    const QList<Shown> &shown() const { return m_shown; }
    // Replaces the shown notifications; a failed write is logged (they are kept in memory).
    void setShown(QList<Shown> shown);
    // The instant `identifier` was last shown for, if any.
    std::optional<QDateTime> deliveredFor(const QString &identifier) const;
    void markDelivered(const QString &identifier, const QDateTime &instant);

    static Json toJson(const NotificationRequest &request);
    // Throws JsonDecodingError.
    static NotificationRequest requestFromJson(const Json &json);

private:
    void load();
    void save() const;

    QString m_filePath;
    std::unique_ptr<LatestFileWriter> m_writer;
    // Checked by a put that resumes after its write: the schedule may be gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QList<NotificationRequest> m_requests;
    QHash<QString, QDateTime> m_instants;
    QList<Shown> m_shown;
    QHash<QString, QDateTime> m_delivered;
};

} // namespace quorvel
