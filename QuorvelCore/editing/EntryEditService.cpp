/*
 * Changes existing notes through backend calls and works out, from a note's kind, title and
 * status, whether and how it is regenerated. Every public operation first requires a signed-in
 * user, and those that depend on the note's state then fetch it, letting a failure of that read
 * pass unchanged. Failures of the later backend steps become network errors. Meetings are
 * regenerated by an explicit function call, other notes by a status write or a flag on the image
 * procedure. Completing a task goes through the note's write queue, because it reads and rewrites
 * the whole task list.
 */
#include "editing/EntryEditService.h"

#include "editing/EntryEditError.h"
#include "editing/TranscribeAudioCall.h"
#include "gateway/EntryStorageNaming.h"
#include "notes/EntryDataStore.h"
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/ProcessingStall.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/Logger.h"
#include "support/TextRules.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/TaskJSONBMirror.h"

namespace quorvel {

namespace {

const QString processEntryAsync = QStringLiteral("process-entry-async");

// failureOf hands the failure back as a value. Any exception type comes out as a network error
// with only its description kept, so do not wrap a call whose error kind the caller must still
// tell apart.
QCoro::Task<> orEditNetworkError(QCoro::Task<> call)
{
    const CallFailure outcome = co_await failureOf(std::move(call));
    if (outcome.error)
        throw EntryEditError::network(describeError(outcome.error));
}

// A titled text or claude note keeps its summary when its images change.
bool hasOwnTitle(const JournalEntry &entry)
{
    // For every other source type the answer is false even when a title is set; for these two, a
    // title of only whitespace counts as none.
    if (entry.sourceType != EntrySourceType::text && entry.sourceType != EntrySourceType::claude)
        return false;
    return entry.title && !trimmedWhitespaceAndNewlines(*entry.title).isEmpty();
}

bool isMeeting(const JournalEntry &entry)
{
    return entry.sourceType == EntrySourceType::meeting;
}

Json imageProcedureParameters(const QUuid &entryId, const QString &path, bool reprocess)
{
    Json parameters = Json::object();
    parameters["p_entry_id"] = lowerText(entryId).toStdString();
    parameters["p_path"] = path.toStdString();
    parameters["p_reprocess"] = reprocess;
    return parameters;
}

} // namespace

EntryEditService::EntryEditService(Collaborators collaborators)
    : m_data(collaborators.dataStore)
    , m_clock(collaborators.clock)
    , m_noteWrites(collaborators.noteWrites ? collaborators.noteWrites : NoteWriteQueue::shared())
{
}

QUuid EntryEditService::requireUser() const
{
    const std::optional<QUuid> userId = m_data.currentUserId();
    if (!userId)
        throw EntryEditError::notAuthenticated();
    return *userId;
}

QString EntryEditService::now() const
{
    return DateCoding::formatInternetDateTimeWithFraction(m_clock.now());
}

QCoro::Task<> EntryEditService::updateEntry(QUuid entryId, Json columns)
{
    co_await orEditNetworkError(m_data.updateEntry(entryId, std::move(columns)));
}

// Throws the raw failure, unlike updateEntry and setProcessingStatus, so callers wrap it in
// orEditNetworkError or failureOf.
QCoro::Task<> EntryEditService::requestServerProcessing(QUuid entryId)
{
    Json body = Json::object();
    body["entry_id"] = lowerText(entryId).toStdString();
    const Json reply = co_await m_data.invokeFunctionJson(processEntryAsync, std::move(body));
    // The reply only has to be the expected shape: {"delegated"?: text, "ok"?: bool}.
    const JsonReader reader(reply);
    reader.optional<QString>("delegated");
    reader.optional<bool>("ok");
}

QCoro::Task<> EntryEditService::setProcessingStatus(QString status, QUuid entryId)
{
    Json columns = Json::object();
    columns["processing_status"] = status.toStdString();
    columns["updated_at"] = now().toStdString();
    co_await updateEntry(entryId, std::move(columns));
}

QCoro::Task<> EntryEditService::deleteEntry(QUuid entryId)
{
    requireUser();
    co_await orEditNetworkError(m_data.deleteEntry(entryId));
}

QCoro::Task<> EntryEditService::saveSummary(QUuid entryId, QString summary)
{
    requireUser();
    Json columns = Json::object();
    columns["ai_summary"] = summary.toStdString();
    columns["live_summary"] = nullptr;
    columns["updated_at"] = now().toStdString();
    co_await updateEntry(entryId, std::move(columns));
}

QCoro::Task<> EntryEditService::assignProject(QUuid entryId, std::optional<QUuid> projectId)
{
    requireUser();
    Json columns = Json::object();
    if (projectId) {
        columns["project_id"] = upperText(*projectId).toStdString();
        columns["project_assignment_source"] = "user_confirmed";
    } else {
        // Both columns are cleared together, so no assignment source is left behind without a
        // project.
        columns["project_id"] = nullptr;
        columns["project_assignment_source"] = nullptr;
    }
    columns["updated_at"] = now().toStdString();
    co_await updateEntry(entryId, std::move(columns));
}

// The read of the note happens inside the queued job, not before it, so it sees the list as
// earlier writers in the queue left it. Reading outside would let this write overwrite their
// changes. The job captures this, so the service must outlive it.
QCoro::Task<> EntryEditService::setTaskCompleted(QUuid entryId, QUuid taskId, bool completed)
{
    requireUser();
    // The job is a named value: a temporary closure in a co_await expression may be destroyed twice.
    std::function<QCoro::Task<>()> job = [this, entryId, taskId, completed] {
        return setTaskCompletedInTurn(entryId, taskId, completed);
    };
    QCoro::Task<> queued = NoteWriteQueue::run<void>(m_noteWrites, entryId, std::move(job));
    co_await std::move(queued);
}

// Must run only as a job of the note's write queue. The task itself is updated first, then the
// copy of the list held in the note; if the first step fails, the note is left untouched.
QCoro::Task<> EntryEditService::setTaskCompletedInTurn(QUuid entryId, QUuid taskId, bool completed)
{
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    QList<JournalTask> tasks = entry.generatedTasks;
    auto found = std::find_if(tasks.begin(), tasks.end(), [&taskId](const JournalTask &task) { return task.id == taskId; });
    if (found == tasks.end())
        throw EntryEditError::notFound();
    // Fixed once outside the edit, so applying the edit again to a newer list records the same
    // completion time. Unticking clears the time.
    const std::optional<QDateTime> completedAt = completed ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    // The tick, applied again to the list as another device left it when the note changed meanwhile.
    const TaskJSONBMirror::ListEdit edit = [taskId, completed, completedAt](QList<JournalTask> &list) {
        // A list that no longer holds the task stays as it is, so a task deleted elsewhere is not
        // brought back.
        for (JournalTask &task : list) {
            if (task.id == taskId) {
                task.isCompleted = completed;
                task.completedAt = completedAt;
                return;
            }
        }
    };
    edit(tasks);
    co_await orEditNetworkError(m_data.setTaskCompleted(taskId, completed));
    EntryDataStore *data = &m_data;
    TaskJSONBMirror::ReadNote readNote = [data](QUuid id) { return data->fetchEntry(id); };
    TaskJSONBMirror::WriteNote write = [data](QUuid id, std::optional<QString> ifUpdatedAt, Json columns) {
        // With an expected updatedAt the write is conditional on it; without one it is
        // unconditional.
        return ifUpdatedAt ? data->updateEntryIf(id, *ifUpdatedAt, std::move(columns)) : data->updateEntry(id, std::move(columns));
    };
    // The unedited list and its updatedAt go along with the edited list, as the state that the
    // edit was based on.
    co_await orEditNetworkError(TaskJSONBMirror::writeOverRead(entryId, std::move(tasks), {entry.generatedTasks, entry.updatedAt},
                                                               edit, std::move(readNote), std::move(write),
                                                               [this] { return now(); }));
}

QCoro::Task<EntryEditService::AttachImageResult> EntryEditService::attachImage(QUuid entryId, QByteArray jpeg)
{
    requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    // Checked before the upload, so a refused image leaves no stored file behind.
    if (isInProgress(entry.processingStatus))
        throw EntryEditError::entryStillProcessing();
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await m_data.uploadImageAttachment(std::move(jpeg), entryId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw EntryEditError::network(describeError(failure));

    // A titled text note sends p_reprocess false and is not regenerated; an untitled one sends
    // true. A meeting also sends false, but is regenerated through the function call below. Since
    // hasOwnTitle is false for meetings, !titled is the right answer for all three cases.
    const bool titled = hasOwnTitle(entry);
    const bool meeting = isMeeting(entry);
    co_await orEditNetworkError(m_data.callProcedure(QStringLiteral("append_entry_image_attachment"),
                                                     imageProcedureParameters(entryId, path, !titled && !meeting)));
    // Asked for only after the image has been appended, so that the regeneration starts from a
    // note that already lists it.
    if (meeting)
        co_await orEditNetworkError(requestServerProcessing(entryId));
    co_return AttachImageResult{path, !titled};
}

QCoro::Task<bool> EntryEditService::removeImage(QUuid entryId, QString path)
{
    const QUuid userId = requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    // Only this note's own image may go, from its owner's folder (a shared note's images lie in its
    // owner's): any other path is treated as not there, and nothing is called.
    const QUuid ownerId = parseUuidText(entry.userId).value_or(userId);
    // An owner id that does not parse falls back to the signed-in user. This test precedes the
    // status test, so a path from elsewhere is reported as not found even while the note is
    // processing.
    if (!EntryStorageNaming::isNoteImagePath(path, ownerId, entryId)) {
        Logger(QStringLiteral("EntryEditService")).warning(u"⚠️", QStringLiteral("refused to remove a file outside the note's images"));
        throw EntryEditError::notFound();
    }
    if (isInProgress(entry.processingStatus))
        throw EntryEditError::entryStillProcessing();
    const bool titled = hasOwnTitle(entry);
    const bool meeting = isMeeting(entry);
    // The note drops the image before the file is deleted. In the opposite order, a failed
    // procedure would leave the note listing a file that is gone.
    co_await orEditNetworkError(m_data.callProcedure(QStringLiteral("remove_entry_image_attachment"),
                                                     imageProcedureParameters(entryId, path, !titled && !meeting)));
    if (meeting)
        co_await orEditNetworkError(requestServerProcessing(entryId));
    // The note no longer lists the image: a file left behind is only clutter.
    co_await failureOf(m_data.removeStorageFile(path));
    co_return !titled;
}

QCoro::Task<> EntryEditService::reprocess(QUuid entryId)
{
    requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    // A meeting gets only the function call and no status write from here; any other note gets
    // only the pending status.
    if (isMeeting(entry)) {
        co_await orEditNetworkError(requestServerProcessing(entryId));
        co_return;
    }
    co_await setProcessingStatus(QStringLiteral("pending"), entryId);
}

QCoro::Task<> EntryEditService::regenerateTranscription(QUuid entryId, std::optional<QString> languageHint)
{
    requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    if (!entry.audioURL)
        throw EntryEditError::notFound();
    // Carries the note's id, unlike the transcription of a spoken follow-up, which leaves it out
    // so that nothing is written into the note.
    const TranscribeAudioRequest request{*entry.audioURL, entryId, std::move(languageHint), std::nullopt};
    std::exception_ptr failure;
    try {
        const Json reply = co_await m_data.invokeFunctionJson(TranscribeAudioRequest::functionName, request.toJson());
        // Decoded only to confirm the shape of the reply; the transcript in it is not returned to
        // the caller.
        TranscribeAudioReply::fromJson(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw EntryEditError::network(describeError(failure));
}

QCoro::Task<bool> EntryEditService::retryFailedEntry(QUuid entryId)
{
    requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    // A note the backend left in processing far past its usual minute is sent again as a failed one would be.
    const std::optional<EntryRetryRoute> route =
        ProcessingStall::isStalled(entry, m_clock.now()) ? ProcessingStall::retryRoute(entry) : retryRoute(entry);
    if (!route)
        throw EntryEditError::notRetryable();

    // Processing is retried by setting the note back to pending, and a meeting also needs the
    // function call. If that call fails, the status goes to failed rather than staying pending
    // with no request behind it. A failure of that last write is ignored, so the caller sees the
    // original error.
    if (*route == EntryRetryRoute::processing) {
        co_await setProcessingStatus(QStringLiteral("pending"), entryId);
        if (isMeeting(entry)) {
            const CallFailure request = co_await failureOf(requestServerProcessing(entryId));
            if (request.error) {
                co_await failureOf(setProcessingStatus(QStringLiteral("failed"), entryId));
                throw EntryEditError::network(describeError(request.error));
            }
        }
        co_return true;
    }

    // A blank path counts as no recording. This is settled before the status write, so a refused
    // retry does not leave the note marked as processing.
    const QString path = trimmedWhitespaceAndNewlines(entry.audioURL.value_or(QString()));
    if (path.isEmpty())
        throw EntryEditError::notRetryable();
    co_await setProcessingStatus(QStringLiteral("processing"), entryId);
    // The language detected in this note wins over the user's general recording language.
    std::optional<QString> hint = entry.detectedLanguage;
    if (!hint)
        hint = m_data.primaryRecordingLanguage();
    const TranscribeAudioRequest request{path, entryId, hint, true};
    std::exception_ptr failure;
    try {
        const Json reply = co_await m_data.invokeFunctionJson(TranscribeAudioRequest::functionName, request.toJson());
        // This request sets its last field to true and expects an acknowledgement, where
        // regenerateTranscription leaves the field unset and decodes a full reply.
        TranscribeAudioAck::fromJson(reply);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and resetting
        // the status below has to await.
        failure = std::current_exception();
    }
    if (failure) {
        co_await failureOf(setProcessingStatus(QStringLiteral("failed"), entryId));
        throw EntryEditError::network(describeError(failure));
    }
    co_return false;
}

} // namespace quorvel
