#pragma once

#include "claudecode/ClaudeDesktopChat.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// Where the Claude desktop app keeps its chats and its own Claude Code, under the user's config folder.
// The app has no Linux release, so the folders are usually absent (no chats) and it never counts as
// running: no process can be told to be it.
class ClaudeDesktopApp
{
public:
    explicit ClaudeDesktopApp(QString configFolder) : m_configFolder(std::move(configFolder)) {}
    // Over $XDG_CONFIG_HOME.
    static ClaudeDesktopApp forUser();

    QString sessionsFolder() const;
    // The folder its own Claude Code runs from, ending in "/".
    QString processFolder() const;
    bool isRunning() const { return false; }
    // Every "local_*.json" session file below the sessions folder that reads as a chat, in path order.
    QList<ClaudeDesktopChat> readChats() const;

private:
    QString m_configFolder;
};

} // namespace quorvel
