/*
 * Builds the capture fields of a note's metadata and converts an origin to and from its text.
 * merged() takes its values from metadata() and adds them to what the note already carries, while
 * forLocalAudioFile() picks an origin from a file's name alone. No state is kept; time and zone
 * come from the caller.
 */
#include "capture/CaptureMetadata.h"

#include "support/DateCoding.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

QString toString(CaptureOrigin origin)
{
    switch (origin) {
    case CaptureOrigin::mic:
        return u"mic"_s;
    case CaptureOrigin::watch:
        return u"watch"_s;
    case CaptureOrigin::imported:
        return u"imported"_s;
    }
    return u"mic"_s;
}

std::optional<CaptureOrigin> parseCaptureOrigin(QStringView text)
{
    // Matching goes through toString(), so it is exact: "Watch" gives nullopt.
    for (const CaptureOrigin origin : CaptureOriginRules::allCases)
        if (text == toString(origin))
            return origin;
    return std::nullopt;
}

CaptureOrigin CaptureOriginRules::forLocalAudioFile(const std::optional<QString> &filePath)
{
    // Only the last path component is tested, so a folder with this prefix does not make its files
    // imported.
    if (filePath && QFileInfo(*filePath).fileName().startsWith(QString::fromUtf16(importedAudioFilePrefix)))
        return CaptureOrigin::imported;
    return CaptureOrigin::mic;
}

QMap<QString, QString> CaptureMetadata::metadata(CaptureOrigin origin, const QDateTime &now, const QTimeZone &timeZone)
{
    return {{QString::fromLatin1(originKey), toString(origin)},
            {QString::fromLatin1(timeZoneKey), QString::fromUtf8(timeZone.id())},
            {QString::fromLatin1(capturedAtKey), DateCoding::formatInternetDateTimeWithFraction(now)}};
}

std::optional<Json> CaptureMetadata::merged(const std::optional<Json> &into, CaptureOrigin origin,
                                            const QDateTime &capturedAt, const QTimeZone &timeZone)
{
    // An absent or null `into` starts from this empty object.
    Json object = Json::object();
    if (into && into->is_object())
        object = *into;
    else if (into && !into->is_null())
        return into;

    const QMap<QString, QString> fields = metadata(origin, capturedAt, timeZone);
    // Fixed order: origin, zone, time.
    for (const char *key : {originKey, timeZoneKey, capturedAtKey}) {
        // The test is for the key, not its value, so a member holding null is kept.
        if (!object.contains(key))
            object[key] = fields.value(QString::fromLatin1(key)).toStdString();
    }
    if (origin == CaptureOrigin::imported)
        object[originKey] = "imported";
    return object;
}

std::optional<QDateTime> CaptureMetadata::watchCapturedAt(const std::optional<QString> &text, const QDateTime &now)
{
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> parsed = DateCoding::parseInternetDateTime(*text);
    if (!parsed)
        return std::nullopt;
    // A watch clock running ahead cannot yield a future time: 12:05 received at 12:00 becomes
    // 12:00.
    return *parsed < now ? *parsed : now;
}

} // namespace quorvel
