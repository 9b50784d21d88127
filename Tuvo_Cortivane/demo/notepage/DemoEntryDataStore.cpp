#include "DemoEntryDataStore.h"

#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace quorvel {

namespace {

std::optional<QString> demoColumnText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

// Column keys except "updated_at", in ascending order: the store's log line for an update.
QString demoUpdateLogLine(const Json &columns)
{
    QStringList names;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        if (it.key() != "updated_at")
            names.append(QString::fromStdString(it.key()));
    std::sort(names.begin(), names.end());
    return QStringLiteral("entry{") + names.join(u',') + u'}';
}

} // namespace

DemoEntryDataStore::DemoEntryDataStore(JournalEntry note, std::optional<QUuid> user, Clock &clock)
    : entry(std::move(note))
    , userId(user ? user : std::optional<QUuid>(QUuid::createUuid()))
    , m_clock(clock)
{
}

QCoro::Task<> DemoEntryDataStore::pause()
{
    co_await m_clock.sleep(std::chrono::duration_cast<Clock::Duration>(delay));
}

QCoro::Task<JournalEntry> DemoEntryDataStore::insertEntry(JournalEntry)
{
    throw DemoError();
    co_return JournalEntry();
}

QCoro::Task<JournalEntry> DemoEntryDataStore::fetchEntry(QUuid entryId)
{
    co_await pause();
    if (entryId != entry.id)
        throw DemoError();
    // A copy: the task's result is moved out of what co_return names.
    JournalEntry copy = entry;
    co_return copy;
}

QCoro::Task<> DemoEntryDataStore::updateEntry(QUuid, Json columns)
{
    co_await pause();
    applyUpdate(columns);
}

void DemoEntryDataStore::applyUpdate(const Json &columns)
{
    log.append(demoUpdateLogLine(columns));
    if (!columns.is_object())
        return;
    const auto column = [&columns](const char *name) -> const Json * {
        const auto found = columns.find(name);
        return found == columns.end() ? nullptr : &*found;
    };
    if (const Json *title = column("title"))
        if (const std::optional<QString> text = demoColumnText(*title)) {
            entry.title = *text;
            titleWrites.append(*text);
        }
    if (const Json *raw = column("raw_content"))
        if (const std::optional<QString> text = demoColumnText(*raw))
            entry.rawContent = *text;
    if (const Json *status = column("processing_status"))
        if (const std::optional<QString> text = demoColumnText(*status))
            if (const std::optional<ProcessingStatus> parsed = parseProcessingStatus(*text))
                entry.processingStatus = *parsed;
    const auto extra = [&](const char *name, std::optional<QString> &field) {
        if (const Json *value = column(name)) {
            field = demoColumnText(*value);
            extraWrites.append({QString::fromLatin1(name), field});
        }
    };
    extra("linked_in_post", entry.linkedInPost);
    extra("email_draft", entry.emailDraft);
    extra("handoff_brief", entry.handoffBrief);
    extra("audio_summary_url", entry.audioSummaryURL);
    if (const Json *duration = column("audio_summary_duration")) {
        if (duration->is_number_integer() || duration->is_number_float())
            entry.audioSummaryDuration = duration->get<double>();
        else
            entry.audioSummaryDuration.reset();
    }
    if (const Json *translations = column("translations")) {
        QMap<QString, QString> kept;
        QStringList keys;
        if (translations->is_object()) {
            for (auto it = translations->begin(); it != translations->end(); ++it) {
                keys.append(QString::fromStdString(it.key()));
                if (const std::optional<QString> text = demoColumnText(it.value()))
                    kept.insert(QString::fromStdString(it.key()), *text);
            }
            std::sort(keys.begin(), keys.end());
            extraWrites.append({QStringLiteral("translations"), keys.join(u',')});
        } else {
            extraWrites.append({QStringLiteral("translations"), std::nullopt});
        }
        entry.translations = kept;
    }
    if (const Json *summary = column("ai_summary"))
        entry.aiSummary = demoColumnText(*summary);
    if (const Json *live = column("live_summary"))
        entry.liveSummary = demoColumnText(*live);
    if (column("updated_at"))
        entry.updatedAt = m_clock.now();
    if (const Json *tasks = column("generated_tasks"); tasks && tasks->is_array()) {
        QHash<QUuid, bool> completed;
        for (const Json &element : *tasks) {
            if (!element.is_object())
                continue;
            const auto id = element.find("id");
            const auto done = element.find("is_completed");
            if (id == element.end() || done == element.end() || !id->is_string() || !done->is_boolean())
                continue;
            const QUuid taskId = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
            if (taskId.isNull())
                continue;
            completed.insert(taskId, done->get<bool>());
        }
        for (JournalTask &task : entry.generatedTasks)
            if (const auto found = completed.constFind(task.id); found != completed.cend())
                task.isCompleted = *found;
    }
}

QCoro::Task<> DemoEntryDataStore::deleteEntry(QUuid)
{
    throw DemoError();
    co_return;
}

QCoro::Task<> DemoEntryDataStore::insertEntryTask(JournalTask task, QUuid)
{
    co_await pause();
    log.append(QStringLiteral("insert task"));
    entry.generatedTasks.append(task);
}

QCoro::Task<> DemoEntryDataStore::updateEntryTask(JournalTask task, JournalTask, QUuid)
{
    co_await pause();
    log.append(QStringLiteral("task completed=") + (task.isCompleted ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<> DemoEntryDataStore::upsertEntryTask(JournalTask, QUuid)
{
    co_await pause();
    log.append(QStringLiteral("upsert task"));
}

QCoro::Task<> DemoEntryDataStore::deleteTask(QUuid)
{
    co_await pause();
    log.append(QStringLiteral("delete task"));
}

QCoro::Task<> DemoEntryDataStore::setTaskCompleted(QUuid, bool completed)
{
    co_await pause();
    log.append(QStringLiteral("task completed=") + (completed ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<EntryReference> DemoEntryDataStore::addEntryReference(QUuid, QUuid)
{
    throw DemoError();
    co_return EntryReference();
}

QCoro::Task<> DemoEntryDataStore::deleteEntryReference(QUuid)
{
    throw DemoError();
    co_return;
}

QCoro::Task<QList<EntryReference>> DemoEntryDataStore::fetchEntryReferences(QUuid)
{
    co_return QList<EntryReference>();
}

QCoro::Task<QString> DemoEntryDataStore::uploadEntryAudio(QUrl, QUuid, std::optional<QString>)
{
    throw DemoError();
    co_return QString();
}

QCoro::Task<QString> DemoEntryDataStore::uploadImageAttachment(QByteArray, QUuid)
{
    throw DemoError();
    co_return QString();
}

QCoro::Task<> DemoEntryDataStore::removeStorageFile(QString)
{
    throw DemoError();
    co_return;
}

QCoro::Task<QString> DemoEntryDataStore::uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix, QString)
{
    co_await pause();
    const QString path = lowerText(*userId) + u'/' + lowerText(entryId) + u'-' + suffix;
    uploads.append(path);
    log.append(QStringLiteral("upload %1 (%2 bytes, kept nowhere)").arg(path).arg(bytes.size()));
    co_return path;
}

QCoro::Task<> DemoEntryDataStore::saveArtifact(EntryArtifactWrite write, QUuid)
{
    const Json columns = columnUpdate(write, m_clock);
    co_await pause();
    applyUpdate(columns);
}

QCoro::Task<> DemoEntryDataStore::clearEntryFields(QUuid entryId, QStringList columns)
{
    Json update = Json::object();
    for (const QString &name : columns)
        update[name.toStdString()] = nullptr;
    co_await updateEntry(entryId, std::move(update));
}

QCoro::Task<> DemoEntryDataStore::removeAudioSummaryFile(QString)
{
    co_await pause();
    log.append(QStringLiteral("delete mp3 (nothing to delete)"));
}

QCoro::Task<> DemoEntryDataStore::callProcedure(QString, Json)
{
    throw DemoError();
    co_return;
}

QCoro::Task<Json> DemoEntryDataStore::invokeFunctionJson(QString name, Json body)
{
    co_await pause();
    std::string text;
    try {
        text = body.dump();
    } catch (const Json::exception &) {
        text = "?";
    }
    functionCalls.append({name, QString::fromStdString(text)});
    log.append(QStringLiteral("invoke ") + name);
    if (name == u"transcribe-audio")
        co_return Json::parse(R"({"accepted":true,"async":true})");
    if (name == u"process-entry-async")
        co_return Json::parse(R"({"delegated":"process-meeting-async","async":true})");
    throw DemoError();
}

} // namespace quorvel
