#pragma once

#include "notes/EntryDataStore.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <exception>
#include <optional>

namespace quorvel {

class Clock;

// One note standing for the server's row, for the note page demonstrations: the reads and writes the page
// makes land on `entry` after `delay`, uploads only make a path and two server functions answer fixed
// replies. It records what it was asked in public lists for the scripts' checks, and nothing leaves the
// process. UI-thread only.
class DemoEntryDataStore final : public EntryDataStore
{
public:
    // Thrown for every call the store does not serve and for a note it does not hold.
    class DemoError : public std::exception
    {
    public:
        const char *what() const noexcept override { return "This demonstration doesn't do that."; }
    };

    struct ExtraWrite
    {
        QString column;
        // None: the column was cleared.
        std::optional<QString> value;
        friend bool operator==(const ExtraWrite &, const ExtraWrite &) = default;
    };

    struct FunctionCall
    {
        QString name;
        QString body;
        friend bool operator==(const FunctionCall &, const FunctionCall &) = default;
    };

    // Without a user id the store makes one up, so uploads always have an owner folder.
    DemoEntryDataStore(JournalEntry entry, std::optional<QUuid> userId, Clock &clock);

    std::optional<QUuid> currentUserId() const override { return userId; }
    std::optional<QString> primaryRecordingLanguage() const override { return std::nullopt; }

    QCoro::Task<JournalEntry> insertEntry(JournalEntry entry) override;
    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override;
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override;
    QCoro::Task<> deleteEntry(QUuid entryId) override;
    QCoro::Task<> insertEntryTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> updateEntryTask(JournalTask task, JournalTask before, QUuid userId) override;
    QCoro::Task<> upsertEntryTask(JournalTask task, QUuid userId) override;
    QCoro::Task<> deleteTask(QUuid taskId) override;
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override;
    QCoro::Task<EntryReference> addEntryReference(QUuid sourceEntryId, QUuid targetEntryId) override;
    QCoro::Task<> deleteEntryReference(QUuid referenceId) override;
    QCoro::Task<QList<EntryReference>> fetchEntryReferences(QUuid entryId) override;
    QCoro::Task<QString> uploadEntryAudio(QUrl fileUrl, QUuid entryId, std::optional<QString> suffix) override;
    QCoro::Task<QString> uploadImageAttachment(QByteArray jpeg, QUuid entryId) override;
    QCoro::Task<> removeStorageFile(QString path) override;
    QCoro::Task<QString> uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix, QString contentType) override;
    QCoro::Task<> saveArtifact(EntryArtifactWrite write, QUuid entryId) override;
    QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns) override;
    QCoro::Task<> removeAudioSummaryFile(QString path) override;
    QCoro::Task<> callProcedure(QString name, Json parameters) override;
    QCoro::Task<Json> invokeFunctionJson(QString name, Json body) override;

    // Applies a column update to `entry` and records it, as a served update does once its delay is over.
    void applyUpdate(const Json &columns);

    JournalEntry entry;
    const std::optional<QUuid> userId;
    QStringList log;
    QStringList titleWrites;
    QList<ExtraWrite> extraWrites;
    QStringList uploads;
    QList<FunctionCall> functionCalls;
    std::chrono::nanoseconds delay{300'000'000};

private:
    QCoro::Task<> pause();

    Clock &m_clock;
};

} // namespace quorvel
