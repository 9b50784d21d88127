#pragma once

#include "google/GoogleReadTools.h"
#include "support/OwnerLock.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace quorvel {

class GoogleMCPServer;

// A run's Google endpoint: the MCP server and the claude tool's configuration in a 0600 file inside a
// private 0700 folder (the command line is readable by every local user, so the bearer stays off it).
// Both go when the endpoint is dropped, and the folder of every run with its last one; what is left at the
// quit goes then, and what a killed app left goes at the next start (each run folder holds an `OwnerLock`, so a
// start never takes a run another live process serves).
class GoogleRunEndpoint
{
public:
    // The name every run's folder starts with, inside the runs' folder.
    static inline const QString runPrefix = QStringLiteral("run-");

    ~GoogleRunEndpoint();

    // None when the listener or the file can't be made.
    static std::shared_ptr<GoogleRunEndpoint> start(GoogleReadTools tools);
    // The folder of every run's configuration: ours alone (0700, this user's, no link), in
    // $XDG_RUNTIME_DIR, else the temporary folder; empty when it can't be had.
    static QString runsFolder();
    // Where `runsFolder` is, without making it.
    static QString runsFolderPath();
    // Removes the configurations (and bearers) of runs no live process holds, and the runs' folder when
    // nothing else is in it; at start, before any run. Makes no folder.
    static void removeLeftovers();
    // The same over the runs' folder `folder`; answers how many runs' folders went.
    static int removeLeftovers(const QString &folder);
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
    // Held while the run is served; let go after the folder is removed.
    OwnerLock m_held;
    QString m_url;
    QString m_bearer;
    QString m_configFile;
};

} // namespace quorvel
