/*
 * Holds a day's plan in memory and converts it to and from its table row. On the way out,
 * initFromIntention turns ids and times into text and packs the steps and the chat into one Base64
 * text each; toIntention reverses this and puts a default in place of whatever it cannot read. The
 * packed lists use the same element JSON as the plan's own toJson, so a changed key in
 * IntentionStep also affects rows already stored. Edits work on the in-memory plan only and reach
 * the backend when a caller saves it.
 */
#include "planning/DailyIntention.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QByteArray>

#include <algorithm>

namespace quorvel {

namespace {

// The JSON text goes through QByteArray with its explicit size, so its length does not depend on a
// terminator. Base64 output is plain ASCII, which makes the Latin-1 conversion lossless.
template<typename T>
QString encodeList(const QList<T> &list)
{
    const std::string text = encodeJsonValue(list, JsonOptions{}).dump();
    return QString::fromLatin1(QByteArray(text.data(), qsizetype(text.size())).toBase64());
}

// Undoes encodeList in three stages, Base64, JSON text, then typed elements, and gives nothing as
// soon as one of them fails. Aborting on Base64 errors matters: the default mode skips invalid
// characters and would pass altered bytes on to the parser.
template<typename T>
std::optional<QList<T>> decodeList(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<Json> json = tryParseJson(*decoded);
    if (!json)
        return std::nullopt;
    // Well-formed JSON can still have the wrong shape, such as a step without a title. One such
    // element rejects the whole list rather than being dropped from it. Other exception types pass
    // through.
    try {
        return decodeJsonValue<QList<T>>(*json, JsonOptions{});
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

} // namespace

Json IntentionStep::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("title", title).set("isCompleted", isCompleted).set("order", order);
    return writer.take();
}

IntentionStep IntentionStep::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // The values are matched by position, so they must follow the order in which IntentionStep
    // declares its fields.
    return IntentionStep{reader.required<QUuid>("id"), reader.required<QString>("title"),
                         reader.required<bool>("isCompleted"), reader.required<int>("order")};
}

// Must agree with operator==, which compares ids only. Hashing the title or the completed flag as
// well would give equal steps different hashes and break lookups in hashed containers.
size_t qHash(const IntentionStep &step, size_t seed) noexcept
{
    return qHash(step.id, seed);
}

// The casts avoid integer division: 2 of 3 steps gives about 0.67, not 0. The empty case is
// handled first because 0.0 / 0.0 would be NaN.
double DailyIntention::progress() const
{
    return steps.isEmpty() ? 0.0 : double(completedCount()) / double(steps.size());
}

bool DailyIntention::isComplete() const
{
    // Without the empty check a plan with no steps would count as complete, since 0 == 0.
    return !steps.isEmpty() && completedCount() == steps.size();
}

int DailyIntention::completedCount() const
{
    return int(std::count_if(steps.cbegin(), steps.cend(), [](const IntentionStep &step) { return step.isCompleted; }));
}

// The index is the position in the list, not the step's order field.
void DailyIntention::toggleStep(qsizetype index)
{
    if (index >= 0 && index < steps.size())
        steps[index].isCompleted = !steps[index].isCompleted;
}

// The step goes to the end with its order value unchanged; duplicates by id are not checked for.
void DailyIntention::addStep(const IntentionStep &step)
{
    steps.append(step);
}

// The remaining steps move up in the list but keep their order values, so a gap can appear there.
void DailyIntention::removeStep(qsizetype index)
{
    if (index >= 0 && index < steps.size())
        steps.removeAt(index);
}

void DailyIntention::addMessage(const ChatMessage &message)
{
    chatHistory.append(message);
}

Json DailyIntention::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("userId", userId).set("date", date).set("title", title).set("steps", steps);
    writer.set("chatHistory", chatHistory).set("createdAt", createdAt).set("updatedAt", updatedAt);
    return writer.take();
}

DailyIntention DailyIntention::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    DailyIntention intention;
    intention.id = reader.required<QUuid>("id");
    intention.userId = reader.required<QString>("userId");
    intention.date = reader.required<QDateTime>("date");
    intention.title = reader.required<QString>("title");
    intention.steps = reader.required<QList<IntentionStep>>("steps");
    intention.chatHistory = reader.required<QList<ChatMessage>>("chatHistory");
    intention.createdAt = reader.required<QDateTime>("createdAt");
    intention.updatedAt = reader.required<QDateTime>("updatedAt");
    return intention;
}

namespace IntentionListCoding {

QString encodeSteps(const QList<IntentionStep> &steps)
{
    return encodeList(steps);
}

QString encodeChat(const QList<ChatMessage> &messages)
{
    return encodeList(messages);
}

std::optional<QList<IntentionStep>> decodeSteps(const QString &base64)
{
    return decodeList<IntentionStep>(base64);
}

std::optional<QList<ChatMessage>> decodeChat(const QString &base64)
{
    return decodeList<ChatMessage>(base64);
}

} // namespace IntentionListCoding

// The owner written to the row is the userId argument; the intention's own userId is not used. Ids
// are written in upper case, the form the gateway's filters compare with.
DailyIntentionDB DailyIntentionDB::initFromIntention(const DailyIntention &intention, const QUuid &userId)
{
    DailyIntentionDB row;
    row.id = upperText(intention.id);
    row.user_id = upperText(userId);
    row.date = DateCoding::formatInternetDateTime(intention.date);
    row.title = intention.title;
    row.steps = IntentionListCoding::encodeSteps(intention.steps);
    row.chat_history = IntentionListCoding::encodeChat(intention.chatHistory);
    row.created_at = DateCoding::formatInternetDateTime(intention.createdAt);
    row.updated_at = DateCoding::formatInternetDateTime(intention.updatedAt);
    return row;
}

DailyIntention DailyIntentionDB::toIntention(const Clock &clock, UuidSource &uuids) const
{
    // The argument of value_or is evaluated even when parsing succeeds, so the clock is read for
    // each time, and two fallback times may differ slightly.
    const auto time = [&clock](const QString &text) { return DateCoding::parseInternetDateTime(text).value_or(clock.now()); };
    DailyIntention intention;
    const std::optional<QUuid> parsedId = parseUuidText(id);
    // A conditional instead of value_or, so that an id is drawn from the source only when the
    // stored one cannot be read.
    intention.id = parsedId ? *parsedId : uuids.next();
    intention.userId = user_id;
    intention.date = time(date);
    intention.title = title;
    // A list that does not decode becomes empty, so the title and the other list remain usable.
    intention.steps = IntentionListCoding::decodeSteps(steps).value_or(QList<IntentionStep>{});
    intention.chatHistory = IntentionListCoding::decodeChat(chat_history).value_or(QList<ChatMessage>{});
    intention.createdAt = time(created_at);
    intention.updatedAt = time(updated_at);
    return intention;
}

Json DailyIntentionDB::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("user_id", user_id).set("date", date).set("title", title).set("steps", steps);
    writer.set("chat_history", chat_history).set("created_at", created_at).set("updated_at", updated_at);
    return writer.take();
}

DailyIntentionDB DailyIntentionDB::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    DailyIntentionDB row;
    row.id = reader.required<QString>("id");
    row.user_id = reader.required<QString>("user_id");
    row.date = reader.required<QString>("date");
    row.title = reader.required<QString>("title");
    row.steps = reader.required<QString>("steps");
    row.chat_history = reader.required<QString>("chat_history");
    row.created_at = reader.required<QString>("created_at");
    row.updated_at = reader.required<QString>("updated_at");
    return row;
}

// Sends the steps column alone, so an update with this body leaves the title, chat and times of
// the row as they are.
Json DailyIntentionDB::UpdateData::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("steps", steps).take();
}

Json DailyIntentionDB::UpdateChatData::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("chat_history", chat_history).take();
}

} // namespace quorvel
