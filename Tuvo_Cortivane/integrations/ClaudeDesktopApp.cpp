/*
 * Derives the app's folders from one config folder and loads its chats from the session files
 * there. An empty config folder makes both folder names empty, which readChats() takes to mean no
 * chats.
 */
#include "ClaudeDesktopApp.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

ClaudeDesktopApp ClaudeDesktopApp::forUser()
{
    return ClaudeDesktopApp(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString ClaudeDesktopApp::sessionsFolder() const
{
    return m_configFolder.isEmpty() ? QString() : m_configFolder + u"/Claude/claude-code-sessions"_s;
}

QString ClaudeDesktopApp::processFolder() const
{
    return m_configFolder.isEmpty() ? QString() : m_configFolder + u"/Claude/claude-code/"_s;
}

QList<ClaudeDesktopChat> ClaudeDesktopApp::readChats() const
{
    const QString folder = sessionsFolder();
    if (folder.isEmpty())
        return {};
    QStringList paths;
    QDirIterator files(folder, {u"local_*.json"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    // QDirIterator promises no order, so the sort is what gives the list its path order.
    std::sort(paths.begin(), paths.end());
    QList<ClaudeDesktopChat> chats;
    for (const QString &path : paths) {
        QFile file(path);
        // A file that can't be opened, or that doesn't read as a chat, is passed over and the rest
        // still load.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (std::optional<ClaudeDesktopChat> chat = ClaudeDesktopChat::fromSessionFile(file.readAll()))
            chats.append(std::move(*chat));
    }
    return chats;
}

} // namespace quorvel
