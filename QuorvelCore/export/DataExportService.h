#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class BackendClient;
class Clock;
class SupabaseService;

// What one export wrote.
struct DataExportBundle
{
    QUrl jsonURL;
    QUrl markdownURL;
    qint64 entryCount = 0;
    qint64 taskCount = 0;
    qint64 projectCount = 0;
};

// Rows read so far, per table; handed to the caller after every page.
struct DataExportProgress
{
    qint64 projects = 0;
    qint64 folders = 0;
    qint64 entries = 0;
    qint64 tasks = 0;

    // "1,500 notes and 320 tasks read…", in the user's locale.
    QString sentence() const;
};

// Reads everything the backend keeps for the signed-in user (profile, projects, folders, notes, tasks:
// five reads side by side, the tables in pages of 500) and writes it as "Tuvo-export-<stamp>.json" with a
// Markdown companion ".md" beside it. Nothing is written unless every read succeeded. The reads rely on the
// backend's row rules to return only the user's rows. One service serves one export.
class DataExportService
{
public:
    using ProgressHandler = std::function<void(const DataExportProgress &)>;

    DataExportService(BackendClient &client, std::optional<QUuid> userId);
    DataExportService(BackendClient &client, std::optional<QUuid> userId, Clock &clock);

    // Over the shared gateway and whoever is signed in now (read once, here).
    static DataExportService forCurrentUser();
    static DataExportService forCurrentUser(SupabaseService &gateway, Clock &clock);

    const std::optional<QUuid> &userId() const { return m_userId; }

    // Into `folder` (created with its parents when missing), or without one into a new user-only folder
    // "Tuvo-export-<stamp>" in the temporary location. Encoding and writing run off the calling thread;
    // `progress` is called on the calling thread. (Named for what it does: `export` is a C++ keyword.)
    QCoro::Task<DataExportBundle> exportData(std::optional<QString> folder = std::nullopt,
                                             ProgressHandler progress = {}) const;

private:
    QPointer<BackendClient> m_client;
    std::optional<QUuid> m_userId;
    Clock *m_clock;
};

} // namespace quorvel
