/*
 * Maps a meeting platform to its badge colour and symbol through two independent switches with no
 * shared state. A new platform needs a case in both, or it gets the same look as `other`.
 */
#include "MeetingPlatformStyle.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QColor meetingPlatformColor(MeetingPlatform platform)
{
    switch (platform) {
    // Channels run from 0 to 1, so 0.13 is about 33 of 255; these colours are opaque.
    case MeetingPlatform::googleMeet: return QColor::fromRgbF(0.13f, 0.55f, 0.95f);
    case MeetingPlatform::zoom: return QColor::fromRgbF(0.18f, 0.42f, 0.94f);
    case MeetingPlatform::teams: return QColor::fromRgbF(0.36f, 0.30f, 0.74f);
    case MeetingPlatform::viber: return QColor::fromRgbF(0.44f, 0.29f, 0.75f);
    case MeetingPlatform::facetime: return QColor::fromRgbF(0.20f, 0.78f, 0.35f);
    case MeetingPlatform::slack: return QColor::fromRgbF(0.61f, 0.15f, 0.44f);
    case MeetingPlatform::discord: return QColor::fromRgbF(0.35f, 0.40f, 0.90f);
    case MeetingPlatform::webex: return QColor::fromRgbF(0.00f, 0.55f, 0.34f);
    case MeetingPlatform::whatsapp: return QColor::fromRgbF(0.14f, 0.75f, 0.31f);
    case MeetingPlatform::browser: return QColor::fromRgbF(0.45f, 0.55f, 0.65f);
    // Unlike the others this one is translucent, with alpha 153 of 255 or 60%, so its look depends
    // on what lies below.
    case MeetingPlatform::other: return secondaryLabelColor;
    }
    // Reached for a value without a case; leaving out a default label lets the compiler warn of
    // one.
    return secondaryLabelColor;
}

QString meetingPlatformSymbol(MeetingPlatform platform)
{
    switch (platform) {
    // Platforms share symbols, so the symbol alone does not tell them apart; the colour does.
    case MeetingPlatform::googleMeet:
    case MeetingPlatform::facetime:
    case MeetingPlatform::webex: return u"video.fill"_s;
    case MeetingPlatform::zoom: return u"camera.fill"_s;
    case MeetingPlatform::teams: return u"person.2.fill"_s;
    case MeetingPlatform::slack:
    case MeetingPlatform::discord: return u"bubble.left.and.bubble.right.fill"_s;
    case MeetingPlatform::browser: return u"globe"_s;
    case MeetingPlatform::viber:
    case MeetingPlatform::whatsapp:
    case MeetingPlatform::other: return u"phone.fill"_s;
    }
    return u"phone.fill"_s;
}

} // namespace quorvel
