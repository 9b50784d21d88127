/*
 * Writes a bus configuration into the object's temporary folder, starts dbus-daemon with it and
 * keeps the address the daemon prints. The address is the only sign of success: a step that fails
 * leaves it empty, and running() then answers false.
 */
#include "PrivateSessionBus.h"

#include <QtCore/QFile>

namespace quorvel::test {

namespace {

// What the machine's session.conf says of policy and authentication, without its standard service folders and
// its includes (a desktop's session.d can name more folders).
bool writeConfiguration(const QString &path, const QString &socket, const QStringList &serviceFolders)
{
    // Paths are escaped because they land in XML: a folder named "a&b" has to be written as
    // "a&amp;b".
    QString text = QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <keep_umask/>\n"
                                  "  <listen>unix:path=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n")
                       .arg(socket.toHtmlEscaped());
    for (const QString &folder : serviceFolders)
        text += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(folder.toHtmlEscaped());
    // Services can take their names on this bus only because the policy allows owning them.
    text += QStringLiteral("  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n");
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    // Flushing here brings a write error, such as a full disk, into the result instead of losing
    // it when the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const QStringList &serviceFolders)
{
    if (!m_folder.isValid())
        return;
    const QString configuration = m_folder.filePath(QStringLiteral("bus.conf"));
    if (!writeConfiguration(configuration, m_folder.filePath(QStringLiteral("bus")), serviceFolders))
        return;
    // Without forking, the daemon stays the direct child of m_daemon, so the destructor stops the
    // right process.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configuration,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // The daemon prints its address as one line, and trimming removes the newline that would
    // otherwise end up in the address clients connect to.
    if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

} // namespace quorvel::test
