/*
 * Sends follow-ups and questions about a note to backend functions and decodes the replies into
 * counts, a transcript or messages. The public calls check the sign-in before any request, and
 * blank text or questions are refused before anything is sent. Typed and spoken follow-ups meet in
 * continueEntry; a spoken one first passes through transcribeVoice, which uploads the recording
 * and has it transcribed. A failed upload, a failed call and an undecodable reply all surface as
 * the same network error, carrying the description of the underlying failure.
 */
#include "editing/EntryConversationService.h"

#include "editing/EntryConversationError.h"
#include "editing/TranscribeAudioCall.h"
#include "notes/EntryDataStore.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// Callers may leave the callback out, and calling an empty std::function would throw
// std::bad_function_call.
void report(const EntryConversationService::Progress &progress, EntryConversationService::Step step)
{
    if (progress)
        progress(step);
}

// Any failure of an upload or a server function, a reply that does not decode included.
QCoro::Task<Json> invokeOrConversationError(EntryDataStore &data, QString name, Json body)
{
    // Success leaves through the co_return inside the try block, so the throw at the end runs only
    // with a captured failure.
    std::exception_ptr failure;
    try {
        Json reply = co_await data.invokeFunctionJson(std::move(name), std::move(body));
        co_return reply;
    } catch (...) {
        failure = std::current_exception();
    }
    throw EntryConversationError::network(describeError(failure));
}

// The synchronous counterpart for decoding: whatever decode throws comes out as a network error,
// so a malformed reply looks to the caller like a failed call.
template<typename Decode>
auto decodeOrConversationError(const Json &reply, Decode decode)
{
    try {
        return decode(reply);
    } catch (...) {
        throw EntryConversationError::network(describeError(std::current_exception()));
    }
}

// One new task of a continue-entry reply: only whether it went onto the Actions list is read.
struct ContinuedTask
{
    bool addedToTodoList = false;

    static ContinuedTask fromJson(const Json &json)
    {
        return ContinuedTask{JsonReader(json).required<bool>("added_to_todo_list")};
    }
};

// One message of a journal-chat reply, all four values as text.
struct StoredChatMessage
{
    // Id and timestamp stay text here so that chat() can replace one it cannot parse instead of
    // rejecting the whole conversation.
    QString id;
    QString role;
    QString content;
    QString timestamp;

    static StoredChatMessage fromJson(const Json &json)
    {
        const JsonReader reader(json);
        return StoredChatMessage{reader.required<QString>("id"), reader.required<QString>("role"),
                                 reader.required<QString>("content"), reader.required<QString>("timestamp")};
    }
};

// Yields only the noun; statusText() puts the number in and leaves out parts whose count is zero.
QString countedTasks(int count)
{
    return count == 1 ? QStringLiteral("task") : QStringLiteral("tasks");
}

} // namespace

EntryConversationService::EntryConversationService(Collaborators collaborators)
    : m_data(collaborators.dataStore)
    , m_clock(collaborators.clock)
    , m_uuids(collaborators.uuids)
    , m_zone(collaborators.zone)
{
}

QString EntryConversationService::label(Step step)
{
    switch (step) {
    case Step::uploading: return QStringLiteral("Uploading recording…");
    case Step::transcribing: return QStringLiteral("Transcribing…");
    case Step::updatingNote: return QStringLiteral("Updating summary and tasks…");
    case Step::done: return QStringLiteral("Done.");
    }
    return {};
}

QString EntryConversationService::AddResult::statusText() const
{
    QStringList parts{summaryUpdated ? QStringLiteral("Summary updated") : QStringLiteral("Summary unchanged")};
    if (onActionsCount > 0)
        parts.append(QStringLiteral("%1 %2 added to Actions").arg(onActionsCount).arg(countedTasks(onActionsCount)));
    // The tasks that did not go onto the list. With 3 new tasks of which 1 is on Actions, 2 are
    // suggested; with 3 of 3 the difference is 0 and this part is left out.
    const int suggested = newTaskCount - onActionsCount;
    if (suggested > 0)
        parts.append(QStringLiteral("%1 suggested %2").arg(suggested).arg(countedTasks(suggested)));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The instant is moved into the zone before its date is taken: 23:30 UTC on the 1st is already the
// 2nd in a zone two hours ahead.
QString EntryConversationService::todayDate(const QDateTime &now, const QTimeZone &zone)
{
    return now.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Takes the day in the zone, then expresses its first moment in UTC. For 23:30 UTC on the 1st and
// a zone two hours ahead, the day is the 2nd and the result is 22:00 UTC on the 1st.
// QDate::startOfDay also copes with days on which a clock change skips midnight.
QString EntryConversationService::startOfDayISO(const QDateTime &now, const QTimeZone &zone)
{
    const QDate day = now.toTimeZone(zone).date();
    return DateCoding::formatInternetDateTime(day.startOfDay(zone).toUTC());
}

void EntryConversationService::requireUser() const
{
    if (!m_data.currentUserId())
        throw EntryConversationError::notAuthenticated();
}

QTimeZone EntryConversationService::zone() const
{
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

// Arguments are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the call suspends and the caller moves on.
QCoro::Task<EntryConversationService::AddResult> EntryConversationService::addText(QUuid entryId, QString text,
                                                                                   bool isVoice, Progress progress)
{
    // Checked before the text, so a signed-out user with an empty message is told to sign in.
    requireUser();
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        throw EntryConversationError::emptyMessage();
    const AddResult result = co_await continueEntry(entryId, trimmed, isVoice, std::move(progress));
    co_return result;
}

// Expects a signed-in user and trimmed, non-empty text and checks neither: addText and
// transcribeVoice have done both by the time this runs.
QCoro::Task<EntryConversationService::AddResult> EntryConversationService::continueEntry(QUuid entryId, QString text,
                                                                                         bool isVoice, Progress progress)
{
    // One reading of the clock and the zone: both day fields describe the same day.
    const QDateTime now = m_clock.now();
    const QTimeZone calendar = zone();
    const QString today = todayDate(now, calendar);
    report(progress, Step::updatingNote);
    JsonWriter body;
    body.set("entryId", lowerText(entryId))
        .set("newContent", text)
        .set("isVoice", isVoice)
        .set("todayDate", today)
        .set("startOfDayISO", startOfDayISO(now, calendar));
    const Json reply = co_await invokeOrConversationError(m_data, QStringLiteral("continue-entry"), body.take());
    const AddResult result = decodeOrConversationError(reply, [](const Json &json) {
        const JsonReader reader(json);
        const QList<ContinuedTask> tasks = reader.required<QList<ContinuedTask>>("newTasks");
        AddResult decoded;
        decoded.summaryUpdated = reader.required<bool>("summaryUpdated");
        decoded.newTaskCount = int(tasks.size());
        // Each task adds at most 1, so onActionsCount cannot exceed newTaskCount and the
        // difference in statusText() is never negative.
        for (const ContinuedTask &task : tasks)
            decoded.onActionsCount += task.addedToTodoList ? 1 : 0;
        return decoded;
    });
    // Sent only after the reply has decoded; on a failure the last step reported stays
    // updatingNote.
    report(progress, Step::done);
    co_return result;
}

QCoro::Task<QString> EntryConversationService::transcribeVoice(QUuid entryId, QUrl recording, Progress progress)
{
    requireUser();
    report(progress, Step::uploading);
    // A new id for each recording keeps several follow-ups to one note from sharing a suffix.
    const QString suffix = QStringLiteral("-followup-") + lowerText(m_uuids.next());
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await m_data.uploadEntryAudio(recording, entryId, suffix);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw EntryConversationError::network(describeError(failure));
    report(progress, Step::transcribing);
    // No note id: the server only transcribes and writes nothing into the note.
    const TranscribeAudioRequest request{path, std::nullopt, m_data.primaryRecordingLanguage(), std::nullopt};
    const Json reply = co_await invokeOrConversationError(m_data, TranscribeAudioRequest::functionName, request.toJson());
    const TranscribeAudioReply answer = decodeOrConversationError(reply, TranscribeAudioReply::fromJson);
    const QString text = trimmedWhitespaceAndNewlines(answer.text);
    // A reply can decode properly and still hold only whitespace; that gets its own error rather
    // than the network one.
    if (text.isEmpty())
        throw EntryConversationError::emptyTranscription();
    co_return text;
}

// Progress is copied into the first call and moved into the second because both report steps:
// uploading, transcribing, updatingNote, done. If transcription throws, continueEntry is never
// called and the note is not asked to change.
QCoro::Task<EntryConversationService::AddResult> EntryConversationService::addVoice(QUuid entryId, QUrl recording,
                                                                                    Progress progress)
{
    const QString transcript = co_await transcribeVoice(entryId, std::move(recording), progress);
    const AddResult result = co_await continueEntry(entryId, transcript, true, std::move(progress));
    co_return result;
}

QCoro::Task<QList<ChatMessage>> EntryConversationService::chat(QUuid entryId, QString question)
{
    requireUser();
    const QString trimmed = trimmedWhitespaceAndNewlines(question);
    if (trimmed.isEmpty())
        throw EntryConversationError::emptyMessage();
    JsonWriter body;
    body.set("entryId", lowerText(entryId)).set("message", trimmed).set("mode", QStringLiteral("qa"));
    const Json reply = co_await invokeOrConversationError(m_data, QStringLiteral("journal-chat"), body.take());
    // Read once so that all messages without a readable timestamp get the same time.
    const QDateTime now = m_clock.now();
    UuidSource &uuids = m_uuids;
    const QList<ChatMessage> messages = decodeOrConversationError(reply, [&now, &uuids](const Json &json) {
        const JsonReader reader(json);
        // Read only to insist that the field is there; the answer shown to the user comes from the
        // history.
        reader.required<QString>("response");
        const QList<StoredChatMessage> history = reader.required<QList<StoredChatMessage>>("chatHistory");
        QList<ChatMessage> messages;
        for (const StoredChatMessage &stored : history) {
            // An id that does not parse is replaced by a new one, so such a message gets a
            // different id each time the conversation is fetched.
            const std::optional<QUuid> id = parseUuidText(stored.id);
            // The form without fractional seconds is tried first, then the one with them; if
            // neither fits, the time read above stands in.
            std::optional<QDateTime> when = DateCoding::parseInternetDateTime(stored.timestamp);
            if (!when)
                when = DateCoding::parseInternetDateTimeWithFraction(stored.timestamp);
            messages.append(ChatMessage{id ? *id : uuids.next(), stored.role, stored.content, when.value_or(now), std::nullopt});
        }
        return messages;
    });
    co_return messages;
}

} // namespace quorvel
