#pragma once

#include <QtCore/QDateTime>

namespace quorvel {

// When a calendar meeting's heads-up alert applies: from a lead time before its start until two minutes
// after it, both ends included.
namespace MeetingAlertWindow {

inline constexpr double defaultLeadSeconds = 300;
inline constexpr double graceAfterStartSeconds = 120;

bool isOpen(const QDateTime &start, const QDateTime &now, double leadSeconds);

} // namespace MeetingAlertWindow

} // namespace quorvel
