#pragma once

#include "claudecode/ClaudeCodeActions.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace quorvel {

class LatestFileWriter;

// What must outlive a quit: the jobs this computer claimed and has not reported yet, and the reports
// the backend has not acknowledged. The journal in memory is the truth; each change is handed at once to a
// writer that rewrites the file off the caller's thread (owner-only,
// $XDG_DATA_HOME/Quorvel/claude-code/jobs.json), and the quit waits for it; each entry carries the user it
// belongs to, so a restart resends reports and recovery settles only this computer's jobs.
class ClaudeJobJournal
{
public:
    struct Job
    {
        QUuid id;
        QUuid user;
        friend bool operator==(const Job &, const Job &) = default;
    };
    struct Report
    {
        ClaudeCodeFinish finish;
        std::optional<QString> session;
        QUuid user;
        friend bool operator==(const Report &, const Report &) = default;
    };

    // Reads the file; a missing or unreadable one is an empty journal.
    explicit ClaudeJobJournal(QString path);
    // Waits for the file to hold the last change.
    ~ClaudeJobJournal();
    // $XDG_DATA_HOME/Quorvel/claude-code/jobs.json
    static QString standardPath();

    const QList<Job> &jobs() const { return m_jobs; }
    const QList<Report> &reports() const { return m_reports; }
    bool hasJob(const QUuid &id) const;

    void addJob(const QUuid &id, const QUuid &user);
    void removeJob(const QUuid &id);
    void queueReport(Report report);
    // Every queued report of the job.
    void removeReports(const QUuid &jobId);

private:
    void save() const;

    QString m_path;
    std::unique_ptr<LatestFileWriter> m_writer;
    QList<Job> m_jobs;
    QList<Report> m_reports;
};

} // namespace quorvel
