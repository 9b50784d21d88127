#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class RecordingsBucket;
class SupabaseService;

// Server functions of meeting notes: sending a notetaker bot, refreshing a meeting's media address.
class MeetingBotGateway
{
public:
    // Turns a stored media reference into a playable address (the recordings bucket's mediaSource).
    using MediaSourceResolver = std::function<QCoro::Task<QUrl>(QString reference)>;

    struct CreateRecallBotResult
    {
        QUuid entryId;
        QString botId;
        QString platform;
        std::optional<bool> deduped;

        static CreateRecallBotResult fromJson(const Json &json, const JsonOptions &options = {});
        friend bool operator==(const CreateRecallBotResult &, const CreateRecallBotResult &) = default;
    };

    MeetingBotGateway(SupabaseService &service, MediaSourceResolver mediaSource);
    // Media addresses through the recordings bucket, which must outlive the gateway.
    MeetingBotGateway(SupabaseService &service, RecordingsBucket &bucket);

    // The link is passed on unchecked; the backend decides what it accepts.
    QCoro::Task<CreateRecallBotResult> createRecallBot(QString meetingUrl, std::optional<QString> title);
    // A calendar meeting's notetaker: its title goes along unless it is blank.
    QCoro::Task<CreateRecallBotResult> sendBotToMeeting(QString meetingUrl, QString title);
    // None when the backend has no audio address; a bucket path becomes a signed address.
    QCoro::Task<std::optional<QUrl>> refreshMeetingMedia(QUuid entryId);

private:
    SupabaseService &m_service;
    MediaSourceResolver m_mediaSource;
};

} // namespace quorvel
