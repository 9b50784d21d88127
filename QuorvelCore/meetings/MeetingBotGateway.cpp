#include "meetings/MeetingBotGateway.h"

#include "support/TextRules.h"

#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

Json createBotRequest(const QString &meetingUrl, const std::optional<QString> &title)
{
    return JsonWriter().set("meeting_url", meetingUrl).setOptional("title", title).take();
}

Json refreshBody(const QUuid &entryId)
{
    return JsonWriter().set("entry_id", upperText(entryId)).take();
}

// All three keys are optional, but a value of the wrong type fails the call.
std::optional<QString> audioUrlOfRefresh(const Json &reply)
{
    const JsonReader reader(reply);
    (void)reader.optional<QString>("recording_url");
    (void)reader.optional<bool>("is_storage_hosted");
    return reader.optional<QString>("audio_url");
}

} // namespace

MeetingBotGateway::CreateRecallBotResult MeetingBotGateway::CreateRecallBotResult::fromJson(const Json &json,
                                                                                          const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return CreateRecallBotResult{reader.required<QUuid>("entry_id"), reader.required<QString>("bot_id"),
                                 reader.required<QString>("platform"), reader.optional<bool>("deduped")};
}

MeetingBotGateway::MeetingBotGateway(SupabaseService &service, MediaSourceResolver mediaSource)
    : m_service(service)
    , m_mediaSource(std::move(mediaSource))
{
}

MeetingBotGateway::MeetingBotGateway(SupabaseService &service, RecordingsBucket &bucket)
    : MeetingBotGateway(service, [&bucket](QString reference) { return bucket.mediaSource(std::move(reference)); })
{
}

QCoro::Task<MeetingBotGateway::CreateRecallBotResult> MeetingBotGateway::createRecallBot(QString meetingUrl,
                                                                                         std::optional<QString> title)
{
    const Json reply = co_await m_service.invokeFunctionJson(QStringLiteral("create-recall-bot"),
                                                             createBotRequest(meetingUrl, title));
    const CreateRecallBotResult result = CreateRecallBotResult::fromJson(reply);
    Logger(QStringLiteral("createRecallBot"))
        .info(QStringLiteral("✅"), QStringLiteral("entry=") + upperText(result.entryId) + QStringLiteral(" bot=")
                                      + result.botId + QStringLiteral(" platform=") + result.platform);
    co_return result;
}

QCoro::Task<MeetingBotGateway::CreateRecallBotResult> MeetingBotGateway::sendBotToMeeting(QString meetingUrl, QString title)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(title);
    co_return co_await createRecallBot(std::move(meetingUrl),
                                       trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(title)));
}

QCoro::Task<std::optional<QUrl>> MeetingBotGateway::refreshMeetingMedia(QUuid entryId)
{
    const Json reply = co_await m_service.invokeFunctionJson(QStringLiteral("refresh-meeting-media"), refreshBody(entryId));
    const std::optional<QString> audioUrl = audioUrlOfRefresh(reply);
    if (!audioUrl || audioUrl->isEmpty())
        co_return std::nullopt;
    co_return co_await m_mediaSource(*audioUrl);
}

} // namespace quorvel
