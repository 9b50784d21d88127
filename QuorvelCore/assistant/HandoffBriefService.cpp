/*
 * Has a note's hand-off brief written by a server function, or clears it in the notes table, and
 * tells observers about the change. The service works through a backend interface, whose Supabase
 * version makes the actual calls and passes the function's status and body back unjudged. The
 * service then turns failures into EntryActionError. Observers are notified only after the backend
 * call has succeeded.
 */
#include "assistant/HandoffBriefService.h"

#include "assistant/EntryActionError.h"
#include "assistant/ServerFunctionReply.h"
#include "assistant/TuvoActionsSignal.h"
#include "backend/BackendClient.h"
#include "backend/PostgrestQuery.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/NotificationCenter.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QThread>
#include <qcoro/qcorothread.h>

using namespace Qt::StringLiterals;

namespace quorvel {

EntryExtrasRequest EntryExtrasRequest::handoffBrief(const QUuid &entryId, bool regenerate)
{
    return EntryExtrasRequest{u"handoff_brief"_s, lowerText(entryId), regenerate};
}

Json EntryExtrasRequest::toJson() const
{
    JsonWriter writer;
    writer.set("action", action).set("entry_id", entryId).setOptional("regenerate", regenerate);
    return writer.take();
}

EntryExtrasResponse EntryExtrasResponse::fromJson(const Json &json)
{
    // A body without a readable "ok" does not fit this shape; writeBrief catches the exception and
    // goes by the HTTP status instead.
    const JsonReader reader(json);
    return {reader.required<bool>("ok"), reader.optional<QString>("code"), reader.optional<QString>("handoff_brief")};
}

// Client and clock are kept by reference, so both must outlive this backend.
SupabaseHandoffBriefBackend::SupabaseHandoffBriefBackend(BackendClient &client, const Clock &clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<HandoffBriefBackend::Reply> SupabaseHandoffBriefBackend::invoke(EntryExtrasRequest request)
{
    const ServerFunctionReply reply = co_await invokeForReply(m_client, u"entry-extras"_s, request.toJson());
    co_return Reply{reply.status, reply.body};
}

QCoro::Task<> SupabaseHandoffBriefBackend::clearBrief(QString entryId)
{
    Json change = Json::object();
    // The null has to be sent explicitly: a key left out of the update would leave the stored
    // brief as it is.
    change["handoff_brief"] = nullptr;
    change["updated_at"] = DateCoding::formatInternetDateTimeWithFraction(m_clock.now()).toStdString();
    PostgrestQuery query = m_client.from(u"journal_entries"_s);
    // The filter limits the update to this one note and must be in place before execute().
    query.update(change).eq(u"id"_s, entryId);
    co_await query.execute();
}

HandoffBriefService::HandoffBriefService(std::shared_ptr<HandoffBriefBackend> backend,
                                         NotificationCenter &notificationCenter)
    : m_backend(std::move(backend))
    , m_notificationCenter(notificationCenter)
{
}

QCoro::Task<> HandoffBriefService::postChanged(QUuid entryId)
{
    // Observers live on the centre's (user-interface) thread: go there, so they have run (or scheduled
    // their reload) before the caller continues.
    if (QThread *target = m_notificationCenter.thread(); target && QThread::currentThread() != target) {
        // Reached only from another thread; a caller already on the centre's thread goes straight
        // to the post.
        QCoro::ThreadContext hop = QCoro::moveToThread(target);
        co_await std::move(hop);
    }
    TuvoActionsSignal::postChanged(m_notificationCenter, entryId);
}

QCoro::Task<QString> HandoffBriefService::writeBrief(QUuid entryId, bool regenerate)
{
    const EntryExtrasRequest request = EntryExtrasRequest::handoffBrief(entryId, regenerate);
    std::optional<HandoffBriefBackend::Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_backend->invoke(request);
    } catch (...) {
        // Whatever the call throws is reported as a network failure, with its description kept in
        // detail() for logs.
        failure = std::current_exception();
    }
    if (failure)
        throw EntryActionError::network(describeError(failure));

    // Stays empty when the body is not JSON or has another shape, leaving the status alone to
    // choose the error.
    std::optional<EntryExtrasResponse> response;
    if (const std::optional<Json> json = tryParseJson(reply->body)) {
        try {
            response = EntryExtrasResponse::fromJson(*json);
        } catch (const std::exception &) {
        }
    }
    const bool success = reply->status >= 200 && reply->status <= 299;
    // A 2xx status is not enough. Status 200 with ok false and code "capped" ends in the monthly
    // limit sentence, and 200 with an unreadable body in a network error.
    if (success && response && response->ok) {
        const QString brief = response->handoffBrief.value_or(QString());
        // A brief of nothing but whitespace is an error and posts no change. The trimmed copy
        // serves this test only; the caller gets the text untrimmed.
        if (trimmedWhitespaceAndNewlines(brief).isEmpty())
            throw EntryActionError::invalidInput(u"Tuvo couldn't write a brief from this note."_s);
        // Posted before returning, so the change is announced by the time the caller has the text.
        co_await postChanged(entryId);
        co_return brief;
    }
    std::rethrow_exception(replyError(reply->status, response ? response->code : std::nullopt));
}

QCoro::Task<> HandoffBriefService::removeBrief(QUuid entryId)
{
    std::exception_ptr failure;
    try {
        co_await m_backend->clearBrief(lowerText(entryId));
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed clear throws here, before the signal, so observers do not reload for a change that
    // was not confirmed.
    if (failure)
        throw EntryActionError::network(describeError(failure));
    co_await postChanged(entryId);
}

// Picks the error but returns it for writeBrief to rethrow. The code is tried before the status
// because it says more: a 409 with "not_ready" tells the user the note is still being processed,
// while a bare 409 says the brief is being changed.
std::exception_ptr HandoffBriefService::replyError(int status, const std::optional<QString> &code)
{
    const QString gone = u"This note is no longer there."_s;
    const QString notEligible = u"Briefs are written from your own voice and text notes."_s;
    const QString busy = u"This brief is being changed right now. Try again in a moment."_s;
    const QString capped = u"You've made 100 briefs this month. You can make more next month."_s;
    if (code == u"unauthorized")
        return std::make_exception_ptr(EntryActionError::notAuthenticated());
    if (code == u"not_found")
        return std::make_exception_ptr(EntryActionError::invalidInput(gone));
    if (code == u"not_eligible" || code == u"bad_request")
        return std::make_exception_ptr(EntryActionError::invalidInput(notEligible));
    if (code == u"not_ready")
        return std::make_exception_ptr(
            EntryActionError::invalidInput(u"This note is still being processed. Try again once it's done."_s));
    if (code == u"conflict")
        return std::make_exception_ptr(EntryActionError::invalidInput(busy));
    if (code == u"capped")
        return std::make_exception_ptr(EntryActionError::invalidInput(capped));
    // Reached when the code is absent or matches none of the above; an empty optional equals no
    // literal.
    switch (status) {
    case 400: return std::make_exception_ptr(EntryActionError::invalidInput(notEligible));
    case 401: return std::make_exception_ptr(EntryActionError::notAuthenticated());
    case 403:
    case 404: return std::make_exception_ptr(EntryActionError::invalidInput(gone));
    case 409: return std::make_exception_ptr(EntryActionError::invalidInput(busy));
    case 429: return std::make_exception_ptr(EntryActionError::invalidInput(capped));
    // Also takes a 2xx reply that was not a usable success. This text goes to detail(); the user
    // sees the general connection sentence.
    default: return std::make_exception_ptr(EntryActionError::network(u"entry-extras answered %1"_s.arg(status)));
    }
}

} // namespace quorvel
