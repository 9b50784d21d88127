#pragma once

#include "meetings/MeetingPlatform.h"

#include <QtGui/QColor>
#include <QtCore/QString>

namespace quorvel {

// The badge of a meeting platform: its colour and symbol, shared by the menu-bar window and the
// meeting alert and meeting views.
QColor meetingPlatformColor(MeetingPlatform platform);
QString meetingPlatformSymbol(MeetingPlatform platform);

// The secondary label colour `other` platforms use.
inline const QColor secondaryLabelColor{60, 60, 67, 153};

} // namespace quorvel
