#include "export/DataExportService.h"

#include "export/DataExportError.h"
#include "export/ExportDocument.h"
#include "export/ExportFiles.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <QtCore/QLocale>


#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr qint64 pageSize = 500;

const Logger &log()
{
    static const Logger logger(u"DataExport"_s);
    return logger;
}

// What the five reads share: the caller's progress and the word that the export has ended early.
struct ExportRun
{
    DataExportProgress progress;
    DataExportService::ProgressHandler onProgress;
    bool cancelled = false;
};

QList<Json> rowsOf(const BackendResponse &response)
{
    Json rows = response.json();
    if (!rows.is_array())
        throw BackendError(BackendErrorKind::decoding, u"The backend answered a table read with something other than a list of rows."_s);
    QList<Json> list;
    list.reserve(qsizetype(rows.size()));
    for (Json &row : rows)
        list.append(std::move(row));
    return list;
}

// Parameters by value: the export may outlive the caller's frame.
QCoro::Task<std::optional<ProfileRow>> fetchProfile(QPointer<BackendClient> client, QUuid userId)
{
    if (!client)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client is gone."_s);
    PostgrestQuery query = client->from(u"profiles"_s);
    query.select(exportcolumns::profile).eq(u"id"_s, lowerText(userId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<Json> rows = rowsOf(response);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return ProfileRow::fromJson(rows.first());
}

// A whole table page by page, one page after another. Ordered by the column and then by id, so rows that
// share the column's value are neither lost nor repeated between pages; one read, so rows another device
// deletes or adds meanwhile move none out of it.
template<typename Row>
QCoro::Task<QList<Row>> fetchAllRows(QPointer<BackendClient> client, QString table, QString columns,
                                     QString orderColumn, std::shared_ptr<ExportRun> run,
                                     qint64 DataExportProgress::*counter)
{
    QList<Row> rows;
    if (run->cancelled)
        co_return rows; // nobody reads it any more
    if (!client)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client is gone."_s);
    PostgrestQuery query = client->from(table);
    query.select(columns).order(orderColumn, OrderOptions{.ascending = true, .nullsFirst = false}).order(u"id"_s);
    // Every page is read for the account the export began under, none after it signed out.
    query.forSession(client->sessionGeneration());
    const BackendResponse all = co_await query.executeAllPages(u"id"_s, pageSize, [run, counter](qint64 read) {
        if (run->cancelled)
            return false;
        run->progress.*counter = read;
        if (run->onProgress)
            run->onProgress(run->progress);
        return true;
    });
    if (run->cancelled)
        co_return rows;
    for (const Json &row : rowsOf(all))
        rows.append(Row::fromJson(row));
    co_return rows;
}

template<typename Value>
struct Settled
{
    Value value{};
    std::exception_ptr failure;
};

template<typename Value>
QCoro::Task<Settled<Value>> settled(QCoro::Task<Value> task)
{
    std::exception_ptr failure;
    try {
        co_return Settled<Value>{co_await std::move(task), nullptr};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Settled<Value>{Value{}, failure};
}

QCoro::Task<DataExportBundle> runExport(QPointer<BackendClient> client, std::optional<QUuid> userId, Clock *clock,
                                        std::optional<QString> folder, DataExportService::ProgressHandler progress)
{
    if (!userId)
        throw DataExportError::notAuthenticated();

    auto run = std::make_shared<ExportRun>();
    run->onProgress = std::move(progress);

    // Started together; awaited in a fixed order, so the earliest failure in that order is the one reported.
    QCoro::Task<std::optional<ProfileRow>> profile = fetchProfile(client, *userId);
    QCoro::Task<QList<ProjectRow>> projects = fetchAllRows<ProjectRow>(
        client, u"projects"_s, exportcolumns::projects, u"created_at"_s, run, &DataExportProgress::projects);
    QCoro::Task<QList<ThemeRow>> folders = fetchAllRows<ThemeRow>(
        client, u"project_themes"_s, exportcolumns::folders, u"created_at"_s, run, &DataExportProgress::folders);
    QCoro::Task<QList<EntryRow>> entries = fetchAllRows<EntryRow>(
        client, u"journal_entries"_s, exportcolumns::entries, u"timestamp"_s, run, &DataExportProgress::entries);
    QCoro::Task<QList<TaskRow>> tasks = fetchAllRows<TaskRow>(
        client, u"journal_tasks"_s, exportcolumns::tasks, u"created_at"_s, run, &DataExportProgress::tasks);

    ExportDocument document;
    document.exportedAt = clock->now().toUTC().toString(Qt::ISODate);

    // After a failure the remaining reads stop at their next page and are still awaited, so nothing of
    // this export runs on once it has reported.
    std::exception_ptr failure;
    auto keep = [&](auto result) {
        if (!failure && result.failure) {
            failure = result.failure;
            run->cancelled = true;
        }
        return std::move(result.value);
    };
    document.profile = keep(co_await settled(std::move(profile)));
    document.projects = keep(co_await settled(std::move(projects)));
    document.folders = keep(co_await settled(std::move(folders)));
    document.entries = keep(co_await settled(std::move(entries)));
    document.tasks = keep(co_await settled(std::move(tasks)));
    if (failure) {
        log().warning(u"⚠️", u"Export stopped: a read failed; nothing was written."_s);
        std::rethrow_exception(failure);
    }

    const QString stamp = clock->now().toLocalTime().toString(u"yyyy-MM-dd-HHmm"_s);
    DataExportBundle bundle = co_await runOffThread(
        [document = std::move(document), folder = std::move(folder), stamp]() { return writeExportFiles(document, folder, stamp); });
    log().info(u"📦", u"Exported "_s + QString::number(bundle.entryCount) + u" notes, "_s
                          + QString::number(bundle.taskCount) + u" tasks, "_s
                          + QString::number(bundle.projectCount) + u" projects."_s);
    co_return bundle;
}

} // namespace

QString DataExportProgress::sentence() const
{
    const QLocale locale;
    return locale.toString(entries) + u" notes and "_s + locale.toString(tasks) + u" tasks read…"_s;
}

DataExportService::DataExportService(BackendClient &client, std::optional<QUuid> userId)
    : DataExportService(client, userId, Clock::system())
{
}

DataExportService::DataExportService(BackendClient &client, std::optional<QUuid> userId, Clock &clock)
    : m_client(&client)
    , m_userId(userId)
    , m_clock(&clock)
{
}

DataExportService DataExportService::forCurrentUser()
{
    return forCurrentUser(SupabaseService::shared(), Clock::system());
}

DataExportService DataExportService::forCurrentUser(SupabaseService &gateway, Clock &clock)
{
    return DataExportService(gateway.client(), gateway.currentUserId(), clock);
}

QCoro::Task<DataExportBundle> DataExportService::exportData(std::optional<QString> folder, ProgressHandler progress) const
{
    return runExport(m_client, m_userId, m_clock, std::move(folder), std::move(progress));
}

} // namespace quorvel
