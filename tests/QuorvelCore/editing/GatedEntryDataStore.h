/*
 * Wraps an in-memory note store so that a test can stop a read halfway and check the order of
 * calls. A test sets holdReads, starts a read, changes the inner store while the read waits on its
 * gate, then opens that gate and sees what the late read brings back. Notes live in the inner
 * store alone; the wrapper adds the gates and writes to a log that the test owns. Reads of a note,
 * row updates, task inserts and task updates are logged, while the other calls pass through
 * unrecorded.
 */
#pragma once

#include "Gate.h"

#include "notes/InMemoryEntryDataStore.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace quorvel::test {

// A note store whose reads of a note wait until the test opens them (one gate per call, in call
// order) while `holdReads` is set; every call then runs on the in-memory store, so a read sees its state
// at that moment. Every other requirement goes straight through. `log` (shared with other stores in a
// test) records "entries.<requirement>" in call order.
class GatedEntryDataStore final : public EntryDataStore
{
public:
    // Both arguments are kept by reference, so the inner store and the log must outlive this
    // object and any read still waiting at a gate.
    GatedEntryDataStore(InMemoryEntryDataStore &inner, QStringList &log)
        : m_inner(inner)
        , m_log(log)
    {
    }

    // Looked at once, when a read begins: clearing it later does not release reads that already
    // wait.
    bool holdReads = false;
    // Gates are added but not taken out here, and a read made while holdReads is false adds none.
    // After a held, a free and another held read the list has two gates, and index 1 belongs to
    // the third read.
    QList<Gate> readGates;

    std::optional<QUuid> currentUserId() const override { return m_inner.currentUserId(); }
    std::optional<QString> primaryRecordingLanguage() const override { return m_inner.primaryRecordingLanguage(); }

    QCoro::Task<JournalEntry> fetchEntry(QUuid entryId) override
    {
        // Logged before the wait, so the log shows when the read was asked for, not when it
        // finished.
        note(u"fetchEntry");
        if (holdReads) {
            Gate gate;
            // The list gets a copy while this coroutine waits on its own, so the test opens the
            // wait through the copy. Waiting on a reference into the list would break when a later
            // append moves the elements.
            readGates.append(gate);
            co_await gate;
        }
        co_return co_await m_inner.fetchEntry(entryId);
    }
    QCoro::Task<> updateEntry(QUuid entryId, Json columns) override
    {
        note(u"updateEntry");
        co_await m_inner.updateEntry(entryId, std::move(columns));
    }
    QCoro::Task<JournalEntry> insertEntry(JournalEntry entry) override { return m_inner.insertEntry(std::move(entry)); }
    QCoro::Task<> deleteEntry(QUuid entryId) override { return m_inner.deleteEntry(entryId); }
    QCoro::Task<> insertEntryTask(JournalTask task, QUuid userId) override
    {
        // Logs, then hands back the inner store's task as it is; no coroutine is needed because
        // nothing waits here.
        note(u"insertEntryTask");
        return m_inner.insertEntryTask(std::move(task), userId);
    }
    QCoro::Task<> updateEntryTask(JournalTask task, JournalTask before, QUuid userId) override
    {
        note(u"updateEntryTask");
        return m_inner.updateEntryTask(std::move(task), std::move(before), userId);
    }
    QCoro::Task<> upsertEntryTask(JournalTask task, QUuid userId) override { return m_inner.upsertEntryTask(std::move(task), userId); }
    QCoro::Task<> deleteTask(QUuid taskId) override { return m_inner.deleteTask(taskId); }
    QCoro::Task<> setTaskCompleted(QUuid taskId, bool completed) override { return m_inner.setTaskCompleted(taskId, completed); }
    QCoro::Task<EntryReference> addEntryReference(QUuid source, QUuid target) override { return m_inner.addEntryReference(source, target); }
    QCoro::Task<> deleteEntryReference(QUuid referenceId) override { return m_inner.deleteEntryReference(referenceId); }
    QCoro::Task<QList<EntryReference>> fetchEntryReferences(QUuid entryId) override { return m_inner.fetchEntryReferences(entryId); }
    QCoro::Task<QString> uploadEntryAudio(QUrl fileUrl, QUuid entryId, std::optional<QString> suffix) override
    {
        return m_inner.uploadEntryAudio(std::move(fileUrl), entryId, std::move(suffix));
    }
    QCoro::Task<QString> uploadImageAttachment(QByteArray jpeg, QUuid entryId) override { return m_inner.uploadImageAttachment(std::move(jpeg), entryId); }
    QCoro::Task<> removeStorageFile(QString path) override { return m_inner.removeStorageFile(std::move(path)); }
    QCoro::Task<QString> uploadAudioData(QByteArray bytes, QUuid entryId, QString suffix, QString contentType) override
    {
        return m_inner.uploadAudioData(std::move(bytes), entryId, std::move(suffix), std::move(contentType));
    }
    QCoro::Task<> saveArtifact(EntryArtifactWrite write, QUuid entryId) override { return m_inner.saveArtifact(std::move(write), entryId); }
    QCoro::Task<> clearEntryFields(QUuid entryId, QStringList columns) override { return m_inner.clearEntryFields(entryId, std::move(columns)); }
    QCoro::Task<> removeAudioSummaryFile(QString path) override { return m_inner.removeAudioSummaryFile(std::move(path)); }
    QCoro::Task<> callProcedure(QString name, Json parameters) override { return m_inner.callProcedure(std::move(name), std::move(parameters)); }
    QCoro::Task<Json> invokeFunctionJson(QString name, Json body) override { return m_inner.invokeFunctionJson(std::move(name), std::move(body)); }

private:
    // The prefix tells this store's lines from others in a shared log, as in "entries.fetchEntry".
    void note(QStringView requirement) { m_log.append(QStringLiteral("entries.") + requirement.toString()); }

    InMemoryEntryDataStore &m_inner;
    QStringList &m_log;
};

} // namespace quorvel::test
