#pragma once

#include "meetings/MeetingPlatform.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

class IcuRegex;

// Recognises Google Meet, Zoom and Microsoft Teams join links, in a pasted link or anywhere in free text.
namespace MeetingLinkDetector {

struct Pattern
{
    MeetingPlatform platform;
    const IcuRegex &regex;
};

// In the order that decides between them: Google Meet, Zoom, Teams. Case-insensitive.
const QList<Pattern> &patterns();

// Surrounding whitespace, then surrounding . , ) ; ] } > " ' removed; nothing inside is touched.
QString cleaned(QStringView link);
// The platform of the first pattern the whole cleaned link matches.
std::optional<MeetingPlatform> platform(QStringView link);
// The first pattern with any match in the text decides, wherever the others' matches stand.
std::optional<QString> firstMeetingURL(const std::optional<QString> &text);

} // namespace MeetingLinkDetector

} // namespace quorvel
