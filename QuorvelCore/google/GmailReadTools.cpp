/*
 * Turns three read requests (search, one message, one thread) into Gmail REST calls and reshapes
 * the answers into small JSON results. Each coroutine settles the account, builds a URL, awaits
 * fetchBytes, then parses and checks the answer before a field is copied out. A search catches the
 * Refusal of one account and carries on with the next, while the two read coroutines let it reach
 * the caller. Bodies are cut by length, and a thread shares one budget between its messages. When
 * m_log is set, what was read is recorded before the result is encoded.
 */
#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "google/GoogleToolJson.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quorvel {

using namespace googletools;

namespace {

const QString gmailBase = QStringLiteral("https://gmail.googleapis.com/gmail/v1/users/me");
constexpr qsizetype singleMessageLimit = 20'000;
// Lengths here count graphemes. With 8,000 for a message, seven full ones use 56,000 of the
// thread's 60,000 and an eighth gets the last 4,000.
constexpr qsizetype threadBudget = 60'000;
constexpr qsizetype threadMessageLimit = 8'000;

// The pairs are a list, not a map, because gmailSearch repeats the key metadataHeaders once for
// each header it wants.
QUrl gmailURL(const QString &path, const QList<QPair<QString, QString>> &pairs)
{
    // The path is joined as it stands, so an id has to pass validListedID or checkedID before it
    // is put into one.
    QUrl url(gmailBase + path);
    GoogleReadTools::setQuery(url, pairs);
    return url;
}

QPair<QString, QString> gmailPair(const char *name, const QString &value)
{
    return {QString::fromLatin1(name), value};
}

bool validListedID(const QString &id)
{
    // The set has no slash, question mark or percent sign, so a listed id can't add a path segment
    // or start a query. The pattern is static, so it is built once and reused.
    static const IcuRegex pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return pattern.matches(id);
}

// Headers of a part: a list of {name, value}, both required.
std::optional<QString> header(const Json *headers, const QString &name)
{
    if (!headers)
        return std::nullopt;
    for (const Json &entry : *headers) {
        if (!entry.is_object())
            unreadable();
        const QString entryName = requiredText(entry, "name");
        const QString value = requiredText(entry, "value");
        // The first match in list order wins, and "FROM" answers a request for "From". Entries
        // after the match are not looked at.
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Checks the shape of a MIME part (recursively) so a bad answer is refused before it is used.
void checkPart(const Json &part)
{
    if (!part.is_object())
        unreadable();
    optionalText(part, "mimeType");
    optionalText(part, "filename");
    // The result is dropped. The call is made for the checks that header() runs on the entries it
    // walks past.
    header(optionalArray(part, "headers"), QString());
    if (const Json *body = optionalObject(part, "body"))
        optionalText(*body, "data");
    if (const Json *parts = optionalArray(part, "parts")) {
        for (const Json &child : *parts)
            checkPart(child);
    }
}

// A message as Google sends it, checked: id required, everything else optional.
const Json &checkedMessage(const Json &message)
{
    if (!message.is_object())
        unreadable();
    requiredText(message, "id");
    optionalText(message, "threadId");
    optionalText(message, "snippet");
    optionalText(message, "internalDate");
    if (const Json *payload = optionalObject(message, "payload"))
        checkPart(*payload);
    // This is the caller's own object, not a copy, so the reference lives only as long as the
    // argument.
    return message;
}

// Gmail sends part data in the URL alphabet, often without padding, so it is rewritten to plain
// Base64 first. For example "SGk" becomes "SGk=" and decodes to "Hi".
std::optional<QString> decodeBase64URL(const QString &data)
{
    QByteArray text = data.toLatin1();
    // toLatin1 can't carry characters outside Latin-1, so a text that doesn't survive the round
    // trip was not Base64 and is refused.
    if (QString::fromLatin1(text) != data)
        return std::nullopt;
    text.replace('-', '+').replace('_', '/');
    while (text.size() % 4 != 0)
        text += '=';
    // With this option a bad character fails the whole text. The default would skip it and return
    // shifted bytes.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

// Searches depth first, the part itself before its children, and returns the first text that
// decodes. The part's type is lowered but mimeType is not, so callers pass it in lower case.
std::optional<QString> textPart(const Json &part, const QString &mimeType)
{
    const std::optional<QString> type = optionalText(part, "mimeType");
    const std::optional<QString> filename = optionalText(part, "filename");
    // A part with a filename counts as an attachment, so a text file sent along isn't taken for
    // the body. Its children are still searched.
    if (type && type->toLower() == mimeType && (!filename || filename->isEmpty())) {
        if (const Json *body = optionalObject(part, "body")) {
            if (const std::optional<QString> data = optionalText(*body, "data")) {
                // Data that doesn't decode is no error here: the search goes on with the children
                // and then the siblings.
                if (std::optional<QString> text = decodeBase64URL(*data))
                    return text;
            }
        }
    }
    if (const Json *parts = optionalArray(part, "parts")) {
        for (const Json &child : *parts) {
            if (std::optional<QString> text = textPart(child, mimeType))
                return text;
        }
    }
    return std::nullopt;
}

QString bodyText(const Json &payload)
{
    const std::optional<QString> plain = textPart(payload, QStringLiteral("text/plain"));
    // A plain part of nothing but white space doesn't count, so a message whose real text is in
    // HTML still gets a body. With neither, the body is empty.
    if (plain && !trimmedWhitespaceAndNewlines(*plain).isEmpty())
        return *plain;
    const std::optional<QString> html = textPart(payload, QStringLiteral("text/html"));
    return html ? GoogleReadTools::textFromHTML(*html) : QString();
}

void attachmentNames(const Json &part, QStringList &names)
{
    // Names come out in the order of the tree, parent before children, and equal names are kept.
    if (std::optional<QString> name = optionalText(part, "filename"); name && !name->isEmpty())
        names.append(*name);
    if (const Json *parts = optionalArray(part, "parts")) {
        for (const Json &child : *parts)
            attachmentNames(child, names);
    }
}

// The pointer leads into message, so it must not outlive it. Null means no payload or no headers,
// which header() accepts.
const Json *payloadHeaders(const Json &message)
{
    const Json *payload = optionalObject(message, "payload");
    return payload ? optionalArray(*payload, "headers") : nullptr;
}

qint64 sortKey(const Json &message)
{
    bool ok = false;
    const qint64 key = optionalText(message, "internalDate").value_or(QString()).toLongLong(&ok);
    // A missing or unreadable date becomes 0, which puts the message after the dated ones in a
    // newest-first sort.
    return ok ? key : 0;
}

std::optional<QDateTime> receivedDate(const Json &message)
{
    bool ok = false;
    const qint64 milliseconds = optionalText(message, "internalDate").value_or(QString()).toLongLong(&ok);
    // Zero is refused here, unlike in sortKey, so the log gets no date rather than one in 1970.
    if (!ok || milliseconds <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Carries the kept body length next to the JSON so gmailReadThread can charge it to the budget
// without counting again.
struct BuiltMessage
{
    Json json;
    qsizetype bodyLength = 0;
};

BuiltMessage fullMessage(const Json &message, const QString &account, qsizetype limit)
{
    Json out = Json::object();
    out["account"] = account.toStdString();
    out["id"] = requiredText(message, "id").toStdString();
    putText(out, "thread_id", optionalText(message, "threadId"));
    QString body;
    QStringList attachments;
    if (const Json *payload = optionalObject(message, "payload")) {
        body = bodyText(*payload);
        attachmentNames(*payload, attachments);
        const Json *headers = optionalArray(*payload, "headers");
        putText(out, "from", header(headers, QStringLiteral("From")));
        putText(out, "to", header(headers, QStringLiteral("To")));
        putText(out, "cc", header(headers, QStringLiteral("Cc")));
        putText(out, "subject", header(headers, QStringLiteral("Subject")));
        putText(out, "date", header(headers, QStringLiteral("Date")));
    }
    // Counting graphemes keeps the cut from splitting a visible character. With a limit of 8,000,
    // a body of 9,500 keeps 8,000 and is marked truncated; with a limit of 0 it is empty and
    // marked too.
    const qsizetype length = graphemeCount(body);
    const QString kept = length > limit ? graphemePrefix(body, limit) : body;
    out["body"] = kept.toStdString();
    out["body_truncated"] = length > limit;
    out["attachments"] = textArray(attachments);
    return {std::move(out), std::min(length, limit)};
}

} // namespace

QCoro::Task<GoogleToolResult> GoogleReadTools::gmailSearch(Arguments arguments) const
{
    const QString query = trimmedWhitespaceAndNewlines(arguments.query.value_or(QString()));
    if (query.isEmpty())
        throw Refusal(QStringLiteral("Give a Gmail search query."));
    // A request for 0 gives 1, one for 100 gives 25, and none gives 10.
    const qint64 limit = arguments.maxResults ? std::clamp<qint64>(*arguments.maxResults, 1, 25) : 10;
    const QStringList accounts = searchAccounts(arguments.account);

    struct Collected
    {
        qint64 key;
        QString account;
        Json found;
    };
    QList<Collected> collected;
    QStringList searched;
    QStringList failed;
    std::optional<QString> lastFailure;
    for (const QString &account : accounts) {
        // The try is inside the loop so one refused account doesn't end the search. Messages
        // collected before the refusal stay in the answer, though the account is listed as failed.
        try {
            // Built apart from the awaits: g++ 12 miscompiles brace lists inside a co_await expression.
            const QUrl listURL =
                gmailURL(QStringLiteral("/messages"), {gmailPair("q", query), gmailPair("maxResults", QString::number(limit))});
            // Each account is asked for the full limit, since one alone may hold the newest
            // messages. Three accounts at 10 can collect 30, cut to 10 after sorting.
            const Json list = parsedAnswer(co_await fetchBytes(listURL, account));
            QStringList ids;
            if (const Json *messages = optionalArray(list, "messages")) {
                for (const Json &ref : *messages) {
                    if (!ref.is_object())
                        unreadable();
                    ids.append(requiredText(ref, "id"));
                }
            }
            for (const QString &id : ids) {
                // An id that doesn't fit is skipped, not counted as a failure of the account.
                if (!validListedID(id))
                    continue;
                const QUrl messageURL =
                    gmailURL(QStringLiteral("/messages/") + id,
                             {gmailPair("format", QStringLiteral("metadata")), gmailPair("metadataHeaders", QStringLiteral("From")),
                              gmailPair("metadataHeaders", QStringLiteral("To")), gmailPair("metadataHeaders", QStringLiteral("Subject")),
                              gmailPair("metadataHeaders", QStringLiteral("Date"))});
                const Json message = parsedAnswer(co_await fetchBytes(messageURL, account));
                checkedMessage(message);
                const Json *headers = payloadHeaders(message);
                Json found = Json::object();
                found["account"] = account.toStdString();
                found["id"] = requiredText(message, "id").toStdString();
                putText(found, "thread_id", optionalText(message, "threadId"));
                putText(found, "from", header(headers, QStringLiteral("From")));
                putText(found, "to", header(headers, QStringLiteral("To")));
                putText(found, "subject", header(headers, QStringLiteral("Subject")));
                putText(found, "date", header(headers, QStringLiteral("Date")));
                putText(found, "snippet", optionalText(message, "snippet"));
                collected.append({sortKey(message), account, std::move(found)});
            }
            searched.append(account);
        } catch (const Refusal &refusal) {
            failed.append(account);
            lastFailure = refusal.line();
        }
    }
    // With nothing collected, a failure is reported even if another account was searched without a
    // hit, because an empty list would read as no matches.
    if (collected.isEmpty() && lastFailure)
        throw Refusal(*lastFailure);

    // Stable, so messages with equal keys keep the order of the accounts and, within one, Gmail's
    // order.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const Collected &a, const Collected &b) { return a.key > b.key; });
    if (collected.size() > limit)
        collected.resize(limit);

    if (m_log) {
        for (const QString &account : std::as_const(searched)) {
            // Counted after the cut, so the log holds what was handed out. An account with 10 hits
            // of which 3 survive is logged with 3.
            const int found = int(std::count_if(collected.cbegin(), collected.cend(),
                                                [&](const Collected &item) { return item.account == account; }));
            m_log->record(GoogleReadLog::Search{account, query, found});
        }
    }
    Json result = Json::object();
    result["notice"] = notice.toStdString();
    result["messages"] = Json::array();
    for (const Collected &item : std::as_const(collected))
        result["messages"].push_back(item.found);
    if (!failed.isEmpty())
        result["accounts_that_failed"] = textArray(failed);
    co_return encodeResult(result);
}

QCoro::Task<GoogleToolResult> GoogleReadTools::gmailReadMessage(Arguments arguments) const
{
    const QString account = singleAccount(arguments.account);
    const QString id = checkedID(arguments.id, QStringLiteral("message"));
    const QUrl url = gmailURL(QStringLiteral("/messages/") + id, {gmailPair("format", QStringLiteral("full"))});
    // checkedMessage returns a reference to its argument. Storing a Json value copies it before
    // the temporaries of this statement end; a reference here could dangle.
    const Json message = checkedMessage(parsedAnswer(co_await fetchBytes(url, account)));
    if (m_log) {
        const Json *headers = payloadHeaders(message);
        m_log->record(GoogleReadLog::Message{account, header(headers, QStringLiteral("Subject")),
                                             header(headers, QStringLiteral("From")), receivedDate(message)});
    }
    Json result = Json::object();
    result["notice"] = notice.toStdString();
    result["message"] = fullMessage(message, account, singleMessageLimit).json;
    co_return encodeResult(result);
}

QCoro::Task<GoogleToolResult> GoogleReadTools::gmailReadThread(Arguments arguments) const
{
    const QString account = singleAccount(arguments.account);
    const QString id = checkedID(arguments.threadId, QStringLiteral("thread"));
    const QUrl url = gmailURL(QStringLiteral("/threads/") + id, {gmailPair("format", QStringLiteral("full"))});
    const Json thread = parsedAnswer(co_await fetchBytes(url, account));
    // These pointers lead into thread, which must stay alive and unchanged until the bodies are
    // built.
    QList<const Json *> messages;
    if (const Json *list = optionalArray(thread, "messages")) {
        for (const Json &message : *list)
            messages.append(&checkedMessage(message));
    }
    if (m_log) {
        std::optional<QString> subject;
        if (!messages.isEmpty())
            subject = header(payloadHeaders(*messages.first()), QStringLiteral("Subject"));
        m_log->record(GoogleReadLog::Thread{account, subject, int(messages.size())});
    }
    // The budget goes to the newest messages first; the result keeps Google's order.
    QList<Json> built;
    qsizetype remaining = threadBudget;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        // The limit is the smaller of what is left and 8,000. With ten messages of 9,000, the
        // newest seven keep 8,000 each, the next keeps 4,000 and the two oldest keep none but
        // still appear with their headers.
        BuiltMessage message = fullMessage(*messages.at(i), account, std::clamp<qsizetype>(remaining, 0, threadMessageLimit));
        remaining -= message.bodyLength;
        if (remaining <= 0 && message.bodyLength == 0)
            message.json["body_truncated"] = true;
        // The walk runs from last to first, so prepending restores the order of the answer.
        built.prepend(std::move(message.json));
    }
    Json result = Json::object();
    result["notice"] = notice.toStdString();
    result["messages"] = Json::array();
    for (const Json &message : std::as_const(built))
        result["messages"].push_back(message);
    co_return encodeResult(result);
}

} // namespace quorvel
