/*
 * Stands in for the capture upload backend with results a test can script. Each call counts
 * itself, waits in `step()`, then either throws the front of its own failure list or completes.
 * Inserted rows land in `rows`, which status checks and transcription requests read, so one object
 * can carry a capture through a whole attempt and its retries.
 */
#pragma once

#include "backend/BackendError.h"
#include "capture/PendingCaptureUploader.h"
#include "support/Clock.h"
#include "support/UuidText.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <functional>

namespace quorvel::test {

// An upload backend with a script: answers after `stepDelay` of the given clock (so a test sees an
// attempt in flight), fails the steps listed in the scripts in order, and counts what it receives.
class ScriptedUploadBackend final : public CaptureUploadBackend
{
public:
    // Without a clock no call waits, whatever `stepDelay` says.
    explicit ScriptedUploadBackend(Clock *clock = nullptr)
        : m_clock(clock)
    {
    }

    static std::exception_ptr offline()
    {
        return std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, QStringLiteral("Could not connect to the server.")));
    }
    static std::exception_ptr refused()
    {
        return std::make_exception_ptr(
            BackendError(BackendErrorKind::functionsHttp, QStringLiteral("FunctionsHttpError(status: 500): refused")));
    }

    // The hook runs before the wait and the row is looked up after it, so a row added meanwhile is
    // found. An empty result means no row has this id.
    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override
    {
        ++statusChecks;
        if (onStatusCheck)
            onStatusCheck(id);
        co_await step();
        if (!statusFailures.isEmpty())
            std::rethrow_exception(statusFailures.takeFirst());
        if (!rows.contains(id))
            co_return std::nullopt;
        co_return std::optional<QString>(rows.value(id));
    }

    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override
    {
        ++uploads;
        uploadedFiles.append(filePath);
        if (onUpload)
            onUpload(entryId);
        co_await step();
        // The list is read after the wait, so a failure queued while the call is in flight still
        // hits it. Each failure is used once: with two queued, the third upload succeeds.
        if (!uploadFailures.isEmpty())
            std::rethrow_exception(uploadFailures.takeFirst());
        co_return QStringLiteral("probe/") + lowerText(entryId) + QStringLiteral(".m4a");
    }

    QCoro::Task<> insertRow(PendingCaptureInsert insert) override
    {
        ++inserts;
        insertsSeen.append(insert);
        co_await step();
        // A failed insert is still counted and kept in `insertsSeen`, but leaves no row. A
        // repeated id is not refused; its status goes back to "processing".
        if (!insertFailures.isEmpty())
            std::rethrow_exception(insertFailures.takeFirst());
        rows.insert(insert.entryId, QStringLiteral("processing"));
    }

    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override
    {
        ++transcriptionCalls;
        transcriptionPaths.append(storagePath);
        // Checked before the wait, so the row must exist when the call is made. A call without one
        // is only counted, not refused.
        if (!rows.contains(entryId))
            ++transcriptionsWithoutRow;
        co_await step();
        if (!transcriptionFailures.isEmpty())
            std::rethrow_exception(transcriptionFailures.takeFirst());
        // Reached only on success, so `transcriptionCalls` minus `transcriptions` is the number of
        // calls that failed or are still waiting.
        ++transcriptions;
    }

    // Scripts, used front first.
    QList<std::exception_ptr> statusFailures;
    QList<std::exception_ptr> uploadFailures;
    QList<std::exception_ptr> insertFailures;
    QList<std::exception_ptr> transcriptionFailures;
    // Rows on the "server": id → processing status.
    QHash<QUuid, QString> rows;
    std::function<void(QUuid)> onStatusCheck;
    std::function<void(QUuid)> onUpload;

    int statusChecks = 0;
    int uploads = 0;
    int inserts = 0;
    int transcriptionCalls = 0;
    int transcriptions = 0;
    int transcriptionsWithoutRow = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    QList<PendingCaptureInsert> insertsSeen;
    QStringList uploadedFiles;
    QStringList transcriptionPaths;

    // Zero answers at once (for tests that run an attempt directly with runTask).
    Clock::Duration stepDelay{30};

private:
    QCoro::Task<> step()
    {
        ++inFlight;
        // The peak is kept because `inFlight` falls again after each wait; a value above 1 shows
        // that calls overlapped.
        maxInFlight = std::max(maxInFlight, inFlight);
        if (m_clock && stepDelay.count() > 0) {
            QCoro::Task<> wait = m_clock->sleep(stepDelay);
            co_await std::move(wait);
        }
        --inFlight;
    }

    Clock *m_clock;
};

} // namespace quorvel::test
