#pragma once

#include "google/GoogleReadTools.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace quorvel {

class GoogleMCPServer;

// A run's Google endpoint: the MCP server and the claude tool's configuration in a 0600 file inside a
// private 0700 folder (the command line is readable by every local user, so the bearer stays off it).
// Both go when the endpoint is dropped, and the folder of every run with its last one; what is left at the
// quit goes then, and what a killed app left goes at the next start.
class GoogleRunEndpoint
{
public:
    ~GoogleRunEndpoint();

    // None when the listener or the file can't be made.
    static std::shared_ptr<GoogleRunEndpoint> start(GoogleReadTools tools);
    // The folder of every run's configuration: ours alone (0700, this user's, no link), in
    // $XDG_RUNTIME_DIR, else the temporary folder; empty when it can't be had.
    static QString runsFolder();
    // Removes the configurations (and bearers) of runs no process serves any more, and the runs' folder when
    // nothing else is in it; at start, before any run. Makes no folder.
    static void removeLeftovers();
    // Removes the run folders of this process's endpoints still alive, and the runs' folder when that leaves
    // it empty; at the quit, once the runs have ended.
    static void removeAtQuit();

    const QString &url() const { return m_url; }
    const QString &bearer() const { return m_bearer; }
    const QString &configFile() const { return m_configFile; }
    const std::shared_ptr<GoogleReadLog> &log() const;

private:
    explicit GoogleRunEndpoint(const QString &folder);

    std::unique_ptr<GoogleMCPServer> m_server;
    QTemporaryDir m_folder;
    static inline const QString runPrefix = QStringLiteral("run-");
    QString m_url;
    QString m_bearer;
    QString m_configFile;
};

} // namespace quorvel
