/*
 * Turns loosely typed input from the watch into stable keys and commands. For recordings,
 * canonicalKey yields an identity, localFilename makes a file name from it, and prunedLedger
 * returns an updated list of received names without touching its input. For task messages,
 * WatchTaskCommandInbox checks the nested dictionary step by step and keeps a bounded memory of
 * message ids, held both as a set for lookup and as a list for age.
 */
#include "dictation/WatchInbox.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QMetaType>

using namespace Qt::StringLiterals;

namespace quorvel {

WatchRecordingLedgerEntry WatchRecordingLedgerEntry::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return {reader.required<QString>("name"), reader.required<QDateTime>("addedAt")};
}

Json WatchRecordingLedgerEntry::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("name", name).set("addedAt", addedAt);
    return writer.take();
}

namespace WatchRecordingDedup {

// Tries the sources from most to least reliable. An identifier and the same UUID found in a file
// name give the same key, because both are lower-cased and share the "rid:" prefix.
QString canonicalKey(const std::optional<QString> &recordingId, const QString &senderFilename,
                     const std::optional<QString> &created, std::optional<qint64> byteSize)
{
    if (recordingId) {
        const QString trimmed = trimmedWhitespaceAndNewlines(*recordingId);
        // A blank identifier counts as none and falls through to the file name.
        if (!trimmed.isEmpty())
            return u"rid:"_s + lowerCased(trimmed);
    }
    static const IcuRegex uuidPattern(
        u"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"_s);
    if (const std::optional<RegexMatch> match = uuidPattern.firstMatch(senderFilename))
        return u"rid:"_s + match->captured().toLower();
    // A missing size is written as -1: created "T1" without a size gives "created:T1|-1", which
    // differs from "created:T1|500".
    if (created && !created->isEmpty())
        return u"created:%1|%2"_s.arg(*created).arg(byteSize.value_or(-1));
    return u"uuid:"_s + lowerText(QUuid::createUuid());
}

QString localFilename(const QString &canonicalKey)
{
    QString safe;
    // Walks whole code points, so a character outside the basic plane becomes one underscore and
    // not two. The key "rid:ab-1" gives "watch_recording_rid_ab-1.m4a".
    for (const char32_t codePoint : canonicalKey.toUcs4()) {
        const bool keep = codePoint == U'-' || QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
        if (keep)
            safe += QString::fromUcs4(&codePoint, 1);
        else
            safe += u'_';
    }
    return u"watch_recording_"_s + safe + u".m4a"_s;
}

// With maxAge 60, cap 2 and entries a (90 s old), b (30 s) and c (10 s), adding c drops a for its
// age and the old c for its name, leaving b and the new c.
QList<WatchRecordingLedgerEntry> prunedLedger(const QList<WatchRecordingLedgerEntry> &ledger, const QString &name,
                                              const QDateTime &now, double maxAge, qsizetype cap)
{
    QList<WatchRecordingLedgerEntry> kept;
    for (const WatchRecordingLedgerEntry &entry : ledger) {
        // Milliseconds to seconds, so maxAge is in seconds. An entry dated after now has a
        // negative age and stays when maxAge is positive.
        const double age = double(entry.addedAt.msecsTo(now)) / 1000.0;
        if (age < maxAge && entry.name != name)
            kept.append(entry);
    }
    kept.append({name, now});
    const qsizetype limit = std::max<qsizetype>(cap, 0);
    // The oldest are at the front and go first. A cap of zero or less empties the list, including
    // the name just added.
    if (kept.size() > limit)
        kept.remove(0, kept.size() - limit);
    return kept;
}

} // namespace WatchRecordingDedup

// At least one id is remembered; with a capacity of zero each id would be forgotten as soon as it
// was stored.
WatchTaskCommandInbox::WatchTaskCommandInbox(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{
}

namespace {

bool isDictionary(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

// Gives both dictionary forms as one map type, so resolve reads its keys in one way. Callers test
// isDictionary first.
QVariantMap dictionary(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return value.toMap();
}

} // namespace

// The task id is checked before the message id is recorded, so a malformed message does not use up
// its id and a corrected one with the same id is still accepted.
WatchTaskCommand WatchTaskCommandInbox::resolve(const QVariantMap &message)
{
    const auto toggle = message.constFind(u"task_toggle"_s);
    if (toggle == message.cend() || !isDictionary(*toggle))
        return WatchTaskCommand::ignore(WatchTaskCommandIgnoreReason::notATaskToggle);
    const QVariantMap inner = dictionary(*toggle);

    const QVariant idValue = inner.value(u"id"_s);
    if (idValue.typeId() != QMetaType::QString)
        return WatchTaskCommand::ignore(WatchTaskCommandIgnoreReason::malformed);
    const std::optional<QUuid> taskId = parseUuidText(idValue.toString());
    if (!taskId)
        return WatchTaskCommand::ignore(WatchTaskCommandIgnoreReason::malformed);

    const QVariant messageId = inner.value(u"messageId"_s);
    // The message id is optional: without a non-empty text id the command is carried out each time
    // it arrives.
    if (messageId.typeId() == QMetaType::QString && !messageId.toString().isEmpty()) {
        const QString text = messageId.toString();
        if (m_seen.contains(text))
            return WatchTaskCommand::ignore(WatchTaskCommandIgnoreReason::duplicateDelivery);
        m_seen.insert(text);
        m_order.append(text);
        // Set and list must hold the same ids, so the one leaving the list leaves the set too.
        // With capacity 2, ids a, b, c forget a, and a later a is accepted again.
        if (m_order.size() > m_capacity)
            m_seen.remove(m_order.takeFirst());
    }

    const QVariant wanted = inner.value(u"isCompleted"_s);
    // A missing value, or one that is not a true boolean, means completed; even the number 0 does.
    const bool isCompleted = wanted.typeId() == QMetaType::Bool ? wanted.toBool() : true;
    return WatchTaskCommand::setCompletion(*taskId, isCompleted);
}

QString toString(WatchTaskCommandIgnoreReason reason)
{
    switch (reason) {
    case WatchTaskCommandIgnoreReason::notATaskToggle: return u"notATaskToggle"_s;
    case WatchTaskCommandIgnoreReason::malformed: return u"malformed"_s;
    case WatchTaskCommandIgnoreReason::duplicateDelivery: return u"duplicateDelivery"_s;
    }
    return {};
}

} // namespace quorvel
