/*
 * Builds the metadata that goes with a recorded meeting and encodes it as JSON. A calendar preview
 * becomes a MeetingCaptureContext, metadataSeed() turns that into a seed once the duration is
 * known, and toJson() writes the seed out. Missing details travel as empty optionals all the way,
 * which is what keeps their keys out of the result.
 */
#include "meetings/EntryMetadataSeed.h"

#include "meetings/CalendarConnection.h"
#include "support/QuorvelError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Only absence skips the key: a present but empty text is still written, as "".
void setText(Json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = value->toStdString();
}

// An absent list leaves the key out, while a present list without elements is written as [].
template<typename T, typename F>
void setList(Json &object, const char *key, const std::optional<QList<T>> &list, F encode)
{
    if (!list)
        return;
    Json array = Json::array();
    for (const T &element : *list)
        array.push_back(encode(element));
    object[key] = array;
}

} // namespace

Json EntryMetadataSeed::toJson() const
{
    // JSON has no notation for NaN or infinity, so such a length is refused before anything is
    // built.
    if (!std::isfinite(meeting.durationSeconds))
        throw QuorvelError(u"The meeting's length is not a number."_s);
    Json meetingJson = Json::object();
    meetingJson["capture_mode"] = meeting.captureMode.toStdString();
    setText(meetingJson, "platform", meeting.platform);
    setText(meetingJson, "meeting_url", meeting.meetingURL);
    setText(meetingJson, "scheduled_at", meeting.scheduledAt);
    meetingJson["duration_seconds"] = meeting.durationSeconds;

    Json seed = Json::object();
    seed["meeting"] = meetingJson;
    setText(seed, "capture_note", captureNote);
    setList(seed, "image_attachments", imageAttachments, [](const ImageAttachmentSeed &image) {
        return Json{{"path", image.path.toStdString()}, {"uploaded_at", image.uploadedAt.toStdString()}};
    });
    setList(seed, "link_attachments", linkAttachments, [](const LinkAttachmentSeed &link) {
        Json json = Json::object();
        json["url"] = link.url.toStdString();
        setText(json, "title", link.title);
        json["added_at"] = link.addedAt.toStdString();
        return json;
    });
    setList(seed, "document_attachments", documentAttachments, [](const DocumentAttachmentSeed &document) {
        Json json = Json::object();
        json["path"] = document.path.toStdString();
        setText(json, "text_path", document.textPath);
        json["name"] = document.name.toStdString();
        json["mime"] = document.mime.toStdString();
        json["byte_size"] = document.byteSize;
        json["char_count"] = document.charCount;
        json["added_at"] = document.addedAt.toStdString();
        return json;
    });
    return seed;
}

MeetingCaptureContext MeetingCaptureContext::fromCalendarMeeting(const CalendarMeetingPreview &meeting)
{
    MeetingCaptureContext context;
    // Trimming comes before the empty check, so a title of "  " counts as none and "  Standup "
    // becomes "Standup".
    const QString title = meeting.title.trimmed();
    if (!title.isEmpty())
        context.title = title;
    // The preview uses an empty string for "none"; leaving the optional unset here is what later
    // omits "meeting_url".
    if (!meeting.meetingURL.isEmpty())
        context.meetingURL = meeting.meetingURL;
    context.platform = meeting.platform;
    if (!meeting.start.isEmpty())
        context.scheduledAtISO = meeting.start;
    return context;
}

EntryMetadataSeed MeetingCaptureContext::metadataSeed(double durationSeconds) const
{
    // The note and the attachment lists stay unset. A context with no details and a length of 90
    // therefore encodes to just "capture_mode" and "duration_seconds" inside "meeting".
    EntryMetadataSeed seed;
    seed.meeting.captureMode = u"local"_s;
    if (platform)
        seed.meeting.platform = toString(*platform);
    seed.meeting.meetingURL = meetingURL;
    seed.meeting.scheduledAt = scheduledAtISO;
    seed.meeting.durationSeconds = durationSeconds;
    return seed;
}

} // namespace quorvel
