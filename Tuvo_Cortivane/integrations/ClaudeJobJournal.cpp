/*
 * Keeps the claimed jobs and the queued reports in two lists, loaded once from a JSON file by the
 * constructor. Lookups use the lists alone, while each change that alters them ends in save(),
 * which hands the writer a complete new document. Loading is lenient: a file that doesn't parse
 * leaves both lists empty, and a bad entry costs only itself.
 */
#include "ClaudeJobJournal.h"

#include "support/Json.h"
#include "support/StoredFile.h"
#include "support/UuidText.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcJobJournal, "quorvel.claudecode.journal")

std::optional<QUuid> journalUuid(const Json &value)
{
    // get<std::string>() throws on any other type, and the loop over jobs has no catch, so the
    // type is tested first.
    if (!value.is_string())
        return std::nullopt;
    const QUuid id = QUuid::fromString(QString::fromStdString(value.get<std::string>()));
    // QUuid::fromString() answers malformed text with the null id, so this refuses bad text and an
    // all-zero id alike.
    return id.isNull() ? std::nullopt : std::optional(id);
}
} // namespace

ClaudeJobJournal::ClaudeJobJournal(QString path)
    : m_path(std::move(path))
    , m_writer(std::make_unique<LatestFileWriter>())
{
    m_writer->setOutcome([](bool allKept) {
        if (!allKept)
            qCWarning(lcJobJournal) << "couldn't write the job journal";
    });
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<Json> document = tryParseJson(file.readAll());
    if (!document || !document->is_object())
        return;
    // An entry that doesn't read is dropped alone.
    for (const Json &entry : document->value("jobs", Json::array())) {
        // value() throws when called on anything but an object.
        if (!entry.is_object())
            continue;
        const auto id = journalUuid(entry.value("id", Json()));
        const auto user = journalUuid(entry.value("user", Json()));
        if (id && user)
            m_jobs.append(Job{*id, *user});
    }
    for (const Json &entry : document->value("reports", Json::array())) {
        // at() throws on a missing key, so a report without a user or a finish lands in the empty
        // catch and the loop goes on.
        try {
            const auto user = journalUuid(entry.at("user"));
            if (!user)
                continue;
            Report report{ClaudeCodeFinish::fromJson(entry.at("finish")), std::nullopt, *user};
            if (entry.contains("session") && entry.at("session").is_string())
                report.session = QString::fromStdString(entry.at("session").get<std::string>());
            m_reports.append(std::move(report));
        } catch (const std::exception &) {
        }
    }
}

ClaudeJobJournal::~ClaudeJobJournal() = default;

QString ClaudeJobJournal::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quorvel/claude-code/jobs.json"_s;
}

bool ClaudeJobJournal::hasJob(const QUuid &id) const
{
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [&id](const Job &job) { return job.id == id; });
}

void ClaudeJobJournal::addJob(const QUuid &id, const QUuid &user)
{
    // Adding a known id changes nothing: the first entry keeps its user and no write is made.
    if (hasJob(id))
        return;
    m_jobs.append(Job{id, user});
    save();
}

void ClaudeJobJournal::removeJob(const QUuid &id)
{
    if (m_jobs.removeIf([&id](const Job &job) { return job.id == id; }) > 0)
        save();
}

void ClaudeJobJournal::queueReport(Report report)
{
    m_reports.append(std::move(report));
    save();
}

void ClaudeJobJournal::removeReports(const QUuid &jobId)
{
    // A job can have several reports queued, as queueReport() doesn't look for duplicates; all of
    // them go at once. Without a match the file isn't rewritten.
    if (m_reports.removeIf([&jobId](const Report &report) { return report.finish.jobId == jobId; }) > 0)
        save();
}

void ClaudeJobJournal::save() const
{
    Json jobs = Json::array();
    for (const Job &job : m_jobs)
        jobs.push_back(Json{{"id", lowerText(job.id).toStdString()}, {"user", lowerText(job.user).toStdString()}});
    Json reports = Json::array();
    for (const Report &report : m_reports) {
        Json entry{{"user", lowerText(report.user).toStdString()}, {"finish", report.finish.toJson()}};
        if (report.session)
            entry["session"] = report.session->toStdString();
        reports.push_back(std::move(entry));
    }
    // The writer makes the folder and the file the owner's alone.
    m_writer->submit({m_path, QByteArray::fromStdString(Json{{"jobs", jobs}, {"reports", reports}}.dump())});
}

} // namespace quorvel
