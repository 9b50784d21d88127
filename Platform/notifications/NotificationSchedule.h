#pragma once

#include "notifications/NotificationRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

// The notification requests waiting for their date, kept in one JSON file (owner-only) that is replaced
// whole on every change, so a crash leaves the old or the new schedule, never a mix. The desktop's
// notification service keeps no schedule, so this file is the only one.
class NotificationSchedule
{
public:
    explicit NotificationSchedule(QString filePath);

    // $XDG_DATA_HOME/Quorvel/scheduled-notifications.json
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }
    // In the order they were first added.
    const QList<NotificationRequest> &requests() const { return m_requests; }

    // Adds the request or replaces the one with its identifier; throws UserNotificationError (notSaved)
    // with the schedule unchanged when the file cannot be written.
    void put(NotificationRequest request);
    // Withdraws the requests with these identifiers; answers how many went.
    qsizetype remove(const QStringList &identifiers);
    std::optional<NotificationRequest> find(const QString &identifier) const;
    // The requests whose moment in `zone` is not later than `now`, and those naming no moment. They stay
    // until the caller removes them, so a crash before they were shown loses none.
    QList<NotificationRequest> due(const QDateTime &now, const QTimeZone &zone) const;
    // The earliest moment in `zone` later than `now`.
    std::optional<QDateTime> earliestAfter(const QDateTime &now, const QTimeZone &zone) const;

    static Json toJson(const NotificationRequest &request);
    // Throws JsonDecodingError.
    static NotificationRequest requestFromJson(const Json &json);

private:
    void load();
    bool save() const;

    QString m_filePath;
    QList<NotificationRequest> m_requests;
};

} // namespace quorvel
