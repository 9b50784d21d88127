#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace quorvel::test {

// The desktop the app sees itself on ($XDG_CURRENT_DESKTOP) while the object lives: `names` as a desktop's session
// sets them ("ubuntu:GNOME"), or none at all (weston, a bare window manager). What was set before comes back after.
class CurrentDesktopForTest
{
public:
    explicit CurrentDesktopForTest(const QByteArray &names)
        : m_had(qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP"))
        , m_before(qgetenv("XDG_CURRENT_DESKTOP"))
    {
        if (names.isEmpty())
            qunsetenv("XDG_CURRENT_DESKTOP");
        else
            qputenv("XDG_CURRENT_DESKTOP", names);
    }
    ~CurrentDesktopForTest()
    {
        if (m_had)
            qputenv("XDG_CURRENT_DESKTOP", m_before);
        else
            qunsetenv("XDG_CURRENT_DESKTOP");
    }
    CurrentDesktopForTest(const CurrentDesktopForTest &) = delete;
    CurrentDesktopForTest &operator=(const CurrentDesktopForTest &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace quorvel::test
