#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>

namespace quorvel {

// One top-level window of the session, as the window manager lists it.
struct ProbedWindow
{
    qint64 pid = 0;
    bool normal = true;
    bool named = false;
};

// Whether other programs' windows can be seen: a named normal window of another process → true; normal windows
// but none named → false; none at all → none.
std::optional<bool> windowProbeVerdict(const QList<ProbedWindow> &windows, qint64 ownPid);

// The windows of the X display `display` names (empty: $DISPLAY); none without a window manager's list.
std::optional<QList<ProbedWindow>> x11ClientWindows(const QByteArray &display = {});

} // namespace quorvel
