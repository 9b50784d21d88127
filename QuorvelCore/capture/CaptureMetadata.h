#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QTimeZone>

#include <optional>

namespace quorvel {

// Where a recording's audio came from; written into the note row as "capture_origin".
enum class CaptureOrigin { mic, watch, imported };

QString toString(CaptureOrigin origin);
std::optional<CaptureOrigin> parseCaptureOrigin(QStringView text);

template<>
struct JsonValueCoding<CaptureOrigin> : TextEnumJsonCoding<CaptureOrigin, parseCaptureOrigin, toString>
{
};

struct CaptureOriginRules
{
    static constexpr auto importedAudioFilePrefix = u"imported_audio_";
    static constexpr CaptureOrigin allCases[] = {CaptureOrigin::mic, CaptureOrigin::watch, CaptureOrigin::imported};

    // imported for a file named "imported_audio_…", mic otherwise (also without a file).
    static CaptureOrigin forLocalAudioFile(const std::optional<QString> &filePath);
};

// The capture fields merged into a note's metadata when its row is inserted.
struct CaptureMetadata
{
    static constexpr auto originKey = "capture_origin";
    static constexpr auto timeZoneKey = "tz";
    static constexpr auto capturedAtKey = "captured_at";

    // capture_origin, tz (IANA name) and captured_at (UTC, three fractional digits).
    static QMap<QString, QString> metadata(CaptureOrigin origin, const QDateTime &now, const QTimeZone &timeZone);

    // Members already present win, except that an imported capture always says "imported". A JSON value
    // that is not an object (nor null) comes back unchanged.
    static std::optional<Json> merged(const std::optional<Json> &into, CaptureOrigin origin,
                                      const QDateTime &capturedAt, const QTimeZone &timeZone);

    // The earlier of a watch's capture time (internet date-time without fraction) and `now`.
    static std::optional<QDateTime> watchCapturedAt(const std::optional<QString> &text, const QDateTime &now);
};

} // namespace quorvel
