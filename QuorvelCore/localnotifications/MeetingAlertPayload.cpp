/*
 * Converts a meeting alert between its typed form and the string-keyed map attached to a
 * notification, and its actions between enum and text. Both directions share the same key
 * constants, so a payload with a non-empty meeting id written by userInfo() comes back equal from
 * fromUserInfo(). captureContext() hands the meeting's details on to a recording.
 */
#include "localnotifications/MeetingAlertPayload.h"

#include "meetings/MeetingPlatform.h"

#include <array>
#include <utility>

namespace quorvel {

using namespace Qt::StringLiterals;

namespace {

const QString flagKey = u"meeting_alert"_s;
const QString idKey = u"meeting_id"_s;
const QString titleKey = u"title"_s;
const QString urlKey = u"meeting_url"_s;
const QString startKey = u"start"_s;
const QString platformKey = u"platform"_s;

// Only a real text counts: a number or a date under the key reads as absent.
std::optional<QString> textAt(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

constexpr std::array<std::pair<MeetingAlertAction, QStringView>, 4> actionTexts{{
    {MeetingAlertAction::record, u"record"},
    {MeetingAlertAction::notetaker, u"notetaker"},
    {MeetingAlertAction::join, u"join"},
    {MeetingAlertAction::tap, u"tap"},
}};

} // namespace

std::optional<MeetingAlertPayload> MeetingAlertPayload::fromUserInfo(const QVariantMap &userInfo)
{
    // An absent or non-text flag also differs from "1", since an empty optional is unequal to any
    // text; a numeric 1 is therefore refused.
    if (textAt(userInfo, flagKey) != u"1"_s)
        return std::nullopt;
    const std::optional<QString> meetingId = textAt(userInfo, idKey);
    if (!meetingId || meetingId->isEmpty())
        return std::nullopt;
    return MeetingAlertPayload{*meetingId, textAt(userInfo, titleKey), textAt(userInfo, urlKey),
                               textAt(userInfo, startKey), textAt(userInfo, platformKey)};
}

QVariantMap MeetingAlertPayload::userInfo() const
{
    QVariantMap info{{flagKey, u"1"_s}, {idKey, meetingId}};
    // A text that is present but empty is still written, so it reads back as empty and not as
    // absent.
    const auto put = [&](const QString &key, const std::optional<QString> &value) {
        if (value)
            info.insert(key, *value);
    };
    put(titleKey, title);
    put(urlKey, meetingURL);
    put(startKey, startISO);
    put(platformKey, platformRaw);
    return info;
}

MeetingCaptureContext MeetingAlertPayload::captureContext() const
{
    std::optional<MeetingPlatform> platform;
    if (platformRaw)
        platform = parseMeetingPlatform(*platformRaw);
    // The start is passed on as ISO text; only the platform is parsed.
    return MeetingCaptureContext{title, meetingURL, platform, startISO};
}

QString toString(MeetingAlertAction action)
{
    for (const auto &[value, text] : actionTexts) {
        if (value == action)
            return text.toString();
    }
    // Reached only by a value outside the enum, since the table lists all four actions.
    return u"tap"_s;
}

std::optional<MeetingAlertAction> parseMeetingAlertAction(QStringView text)
{
    for (const auto &[value, wire] : actionTexts) {
        if (wire == text)
            return value;
    }
    return std::nullopt;
}

} // namespace quorvel
