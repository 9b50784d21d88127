#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace quorvel::test {

// The app's view of its desktop as a Wayland session (XDG_SESSION_TYPE) while the object lives; what was
// set before comes back after. The display connection is untouched: windows still go where the test runs.
class WaylandSessionForTest
{
public:
    WaylandSessionForTest()
        : m_had(qEnvironmentVariableIsSet("XDG_SESSION_TYPE"))
        , m_before(qgetenv("XDG_SESSION_TYPE"))
    {
        qputenv("XDG_SESSION_TYPE", "wayland");
    }
    ~WaylandSessionForTest()
    {
        if (m_had)
            qputenv("XDG_SESSION_TYPE", m_before);
        else
            qunsetenv("XDG_SESSION_TYPE");
    }
    WaylandSessionForTest(const WaylandSessionForTest &) = delete;
    WaylandSessionForTest &operator=(const WaylandSessionForTest &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace quorvel::test
