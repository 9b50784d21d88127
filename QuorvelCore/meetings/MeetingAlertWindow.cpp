#include "meetings/MeetingAlertWindow.h"

namespace quorvel::MeetingAlertWindow {

bool isOpen(const QDateTime &start, const QDateTime &now, double leadSeconds)
{
    // Milliseconds, so half a second past either end already closes the window.
    const double untilStart = double(now.msecsTo(start)) / 1000.0;
    return untilStart >= -graceAfterStartSeconds && untilStart <= leadSeconds;
}

} // namespace quorvel::MeetingAlertWindow
