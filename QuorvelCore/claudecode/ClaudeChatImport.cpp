/*
 * Keeps a list of chat sessions waiting for import, decides which to open now, and maps a job to
 * the phase of its chat. addPending queues a session, step splits the list into sessions to open
 * and entries to keep, and encode and decode turn the list into bytes and back. step changes
 * nothing in place: the caller has to carry its keep list into the next call, or attempt counts
 * and times are lost.
 */
#include "claudecode/ClaudeChatImport.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
// Encoded times are seconds from this moment in UTC, so moving it would shift the times in lists
// already encoded.
const QDateTime chatImportReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double chatImportSeconds(const QDateTime &date)
{
    return double(chatImportReferenceDate.msecsTo(date)) / 1000.0;
}

QDateTime chatImportDate(double seconds)
{
    return chatImportReferenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

double chatImportSecondsBetween(const QDateTime &earlier, const QDateTime &later)
{
    return double(earlier.msecsTo(later)) / 1000.0;
}
} // namespace

bool ccJobImportsChat(const QString &kind, const QString &mode, const std::optional<QString> &sessionId)
{
    if (!sessionId || !parseUuidText(*sessionId))
        return false;
    return kind != u"ask"_s && mode != u"chat"_s;
}

namespace ClaudeChatImport {

QList<Pending> addPending(const QString &sessionId, const QList<Pending> &list, const QDateTime &now)
{
    // A second request for a queued session returns the list as it is, so it resets neither age
    // nor attempts.
    for (const Pending &entry : list)
        if (entry.sessionId == sessionId)
            return list;
    QList<Pending> added = list;
    added.append(Pending{sessionId, now, 0, std::nullopt});
    return added;
}

Step step(const QList<Pending> &list, const Scene &scene)
{
    const bool quiet = scene.appRunning && scene.idle >= 20.0;
    Step result;
    // An entry that is not put in keep is given up: already imported, older than a day or out of
    // attempts. With frequent calls and a quiet app, a session that is not running opens at 0, 30
    // and 60 seconds and is dropped from 90 seconds on.
    for (const Pending &entry : list) {
        if (scene.imported.contains(entry.sessionId))
            continue;
        if (chatImportSecondsBetween(entry.addedAt, scene.now) > 86400.0)
            continue;
        if (!entry.lastTriedAt) {
            if (entry.attempts > 2)
                continue;
            if (!quiet) {
                result.keep.append(entry);
                continue;
            }
        }
        const double sinceTried = entry.lastTriedAt ? chatImportSecondsBetween(*entry.lastTriedAt, scene.now) : 0.0;
        if (entry.attempts >= 3) {
            if (entry.lastTriedAt && sinceTried < 30.0)
                result.keep.append(entry);
            continue;
        }
        if (entry.lastTriedAt && (sinceTried < 30.0 || !quiet)) {
            result.keep.append(entry);
            continue;
        }
        // A running session is put off without using up an attempt.
        if (scene.running.contains(entry.sessionId)) {
            result.keep.append(entry);
            continue;
        }
        // Count and time are set as the session is handed out, so the next try waits 30 seconds
        // whether or not the opening worked.
        Pending opened = entry;
        opened.attempts += 1;
        opened.lastTriedAt = scene.now;
        result.open.append(entry.sessionId);
        result.keep.append(opened);
    }
    return result;
}

QByteArray encode(const QList<Pending> &list)
{
    QJsonArray array;
    for (const Pending &entry : list) {
        QJsonObject object{{u"sessionId"_s, entry.sessionId},
                           {u"addedAt"_s, chatImportSeconds(entry.addedAt)},
                           {u"attempts"_s, entry.attempts}};
        if (entry.lastTriedAt)
            object.insert(u"lastTriedAt"_s, chatImportSeconds(*entry.lastTriedAt));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<Pending> decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return {};
    QList<Pending> list;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(u"sessionId"_s);
        const QJsonValue added = object.value(u"addedAt"_s);
        const QJsonValue attempts = object.value(u"attempts"_s);
        const QJsonValue tried = object.value(u"lastTriedAt"_s);
        // One malformed entry empties the whole result instead of being skipped. An absent or null
        // lastTriedAt is accepted and means not tried yet.
        if (!value.isObject() || !id.isString() || !added.isDouble() || !attempts.isDouble()
            || !(tried.isUndefined() || tried.isNull() || tried.isDouble()))
            return {};
        const double count = attempts.toDouble();
        // JSON numbers arrive as doubles: 2.0 passes, and 2.5 is refused before the cast could cut
        // it to 2.
        if (count != std::floor(count))
            return {};
        list.append(Pending{id.toString(), chatImportDate(added.toDouble()), qint64(count),
                            tried.isDouble() ? std::optional(chatImportDate(tried.toDouble())) : std::nullopt});
    }
    return list;
}

} // namespace ClaudeChatImport

std::optional<QString> firstFilledText(const QList<std::optional<QString>> &texts)
{
    for (const std::optional<QString> &text : texts) {
        if (!text)
            continue;
        QString trimmed = trimmedWhitespaceAndNewlines(*text);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

ClaudeChatPhase ClaudeChatPhase::forJob(const std::optional<CCJob> &job)
{
    if (!job)
        return idle();
    switch (job->status) {
    case CCJobStatus::queued:
    case CCJobStatus::running:
        return working();
    case CCJobStatus::done:
        // A blank resultSpoken counts as missing: with only spaces there and "Tests pass" as the
        // summary, the answer is "Tests pass". The fixed text appears when both are blank or
        // absent.
        return answered(firstFilledText({job->resultSpoken, job->resultSummary}).value_or(u"Done."_s));
    case CCJobStatus::failed:
    case CCJobStatus::expired:
        return failed(firstFilledText({job->resultSpoken, job->error}).value_or(u"The chat didn't finish."_s));
    case CCJobStatus::awaitingConfirmation:
    case CCJobStatus::cancelled:
    case CCJobStatus::refused:
        return idle();
    }
    return idle();
}

} // namespace quorvel
