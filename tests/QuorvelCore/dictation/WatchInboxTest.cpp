/*
 * Checks how a watch recording's details become a deduplication key, a file name and a pruned
 * ledger, and how a task message becomes a command that is refused when the same delivery comes
 * again. The ledger function takes the time as an argument, so its results here do not depend on
 * the clock. The task inbox carries state instead: it remembers the ids of accepted messages in
 * arrival order up to a capacity, so the order of the resolve calls on one object decides the
 * results.
 */
#include "dictation/WatchInbox.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Sources are tried in order: the given identifier, a UUID inside the file name, the creation text
// with the size, then a key starting with uuid:. The first two rows also fill in later sources, so
// they fail if the precedence changes.
TEST(WatchRecordingDedup, CanonicalKeyTakesTheFirstUsableSource)
{
    const QString uuid = u"A1B2C3D4-0000-4000-8000-00000000ABCD"_s;
    struct Case
    {
        const char *name;
        std::optional<QString> id;
        QString file;
        std::optional<QString> created;
        std::optional<qint64> bytes;
        QString key;
    };
    // Creation text is kept as it came, spaces included, while the identifier is trimmed. A
    // missing size is written as -1, so t1 with 2048 bytes gives created:t1|2048 and t1 without a
    // size would give created:t1|-1.
    const QList<Case> cases = {
        {"trimmed identifier, lower-cased", u"  ABC-1 "_s, u"x_"_s + uuid + u".m4a"_s, u"2026"_s, 5, u"rid:abc-1"_s},
        {"uuid in the file name", u"   "_s, u"watch-"_s + uuid + u".m4a"_s, u"2026"_s, 5, u"rid:"_s + uuid.toLower()},
        {"creation text without size", std::nullopt, u"take.m4a"_s, u" 2026-12-16 "_s, std::nullopt,
         u"created: 2026-12-16 |-1"_s},
        {"creation text with size", std::nullopt, u"take.m4a"_s, u"t1"_s, 2048, u"created:t1|2048"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WatchRecordingDedup::canonicalKey(c.id, c.file, c.created, c.bytes), c.key) << c.name;

    // File name and size are the same in both calls, yet the keys must differ: a matching size
    // does not make two recordings the same.
    const QString first = WatchRecordingDedup::canonicalKey(std::nullopt, u"take.m4a"_s, u""_s, 1);
    const QString second = WatchRecordingDedup::canonicalKey(std::nullopt, u"take.m4a"_s, std::nullopt, 1);
    EXPECT_TRUE(first.startsWith(u"uuid:"_s));
    EXPECT_NE(first, second);
}

TEST(WatchRecordingDedup, LocalFilenameKeepsLettersDigitsAndDashes)
{
    EXPECT_EQ(WatchRecordingDedup::localFilename(u"rid:abc"_s), u"watch_recording_rid_abc.m4a"_s);
    // Colon, slash and bar each become one underscore while the dash stays, so the tail |-1 turns
    // into _-1.
    EXPECT_EQ(WatchRecordingDedup::localFilename(u"created:2026-12-16T10:00/x|-1"_s),
              u"watch_recording_created_2026-12-16T10_00_x_-1.m4a"_s);
    // Letters are not limited to ASCII, so é passes through unchanged.
    EXPECT_EQ(WatchRecordingDedup::localFilename(u"rid:été"_s), u"watch_recording_rid_été.m4a"_s);
}

// After the name come the current time, the age limit in seconds and the largest number of
// entries. The recorded name is appended with the current time and its earlier entry is removed,
// which keeps the list ordered from oldest to newest.
TEST(WatchRecordingDedup, LedgerDropsOldAndSameNamesThenCaps)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    const auto entry = [&](const char *name, qint64 secondsAgo) {
        return WatchRecordingLedgerEntry{QString::fromLatin1(name), now.addSecs(-secondsAgo)};
    };
    const QList<WatchRecordingLedgerEntry> ledger = {entry("a", 50), entry("b", 40), entry("c", 30)};

    EXPECT_EQ(WatchRecordingDedup::prunedLedger(ledger, u"b"_s, now, 100, 10),
              (QList<WatchRecordingLedgerEntry>{entry("a", 50), entry("c", 30), entry("b", 0)}));
    // The age limit is exclusive: with a limit of 50, a at exactly 50 seconds goes and b at 40
    // stays.
    EXPECT_EQ(WatchRecordingDedup::prunedLedger(ledger, u"d"_s, now, 50, 10),
              (QList<WatchRecordingLedgerEntry>{entry("b", 40), entry("c", 30), entry("d", 0)}));
    // Four entries meet a cap of 3. The cut is made at the old end, so a goes and the new d
    // survives.
    EXPECT_EQ(WatchRecordingDedup::prunedLedger(ledger, u"d"_s, now, 100, 3),
              (QList<WatchRecordingLedgerEntry>{entry("b", 40), entry("c", 30), entry("d", 0)}));
    // A cap of 0 leaves out even the entry just recorded.
    EXPECT_TRUE(WatchRecordingDedup::prunedLedger(ledger, u"d"_s, now, 100, 0).isEmpty());

    const Json json = entry("a", 0).toJson();
    EXPECT_EQ(WatchRecordingLedgerEntry::fromJson(json), entry("a", 0));
}

QVariantMap toggle(QVariantMap inner)
{
    return {{u"task_toggle"_s, inner}};
}

TEST(WatchTaskCommandInbox, ResolvesShapesAndRefusesRepeatedDeliveries)
{
    const QString taskText = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;
    const QUuid task = QUuid::fromString(taskText);
    using R = WatchTaskCommandIgnoreReason;
    struct Case
    {
        const char *name;
        QVariantMap message;
        WatchTaskCommand command;
    };
    // A state that is not a boolean counts as absent, and absent means completed: the text "false"
    // therefore completes the task. The upper-case id gives the same QUuid, because parsing
    // ignores case.
    const QList<Case> cases = {
        {"empty message", {}, WatchTaskCommand::ignore(R::notATaskToggle)},
        {"other message", {{u"dictation"_s, u"x"_s}}, WatchTaskCommand::ignore(R::notATaskToggle)},
        {"toggle not a dictionary", {{u"task_toggle"_s, taskText}}, WatchTaskCommand::ignore(R::notATaskToggle)},
        {"empty toggle", toggle({}), WatchTaskCommand::ignore(R::malformed)},
        {"id not a uuid", toggle({{u"id"_s, u"task-1"_s}}), WatchTaskCommand::ignore(R::malformed)},
        {"id not text", toggle({{u"id"_s, 42}}), WatchTaskCommand::ignore(R::malformed)},
        {"state absent", toggle({{u"id"_s, taskText.toUpper()}}), WatchTaskCommand::setCompletion(task, true)},
        {"state as text", toggle({{u"id"_s, taskText}, {u"isCompleted"_s, u"false"_s}}),
         WatchTaskCommand::setCompletion(task, true)},
        {"state false", toggle({{u"id"_s, taskText}, {u"isCompleted"_s, false}}),
         WatchTaskCommand::setCompletion(task, false)},
    };
    for (const Case &c : cases) {
        WatchTaskCommandInbox inbox(4);
        EXPECT_EQ(inbox.resolve(c.message), c.command) << c.name;
    }

    WatchTaskCommandInbox inbox(4);
    // The message id identifies a delivery, not the task: the same task is accepted again further
    // down under m2.
    const QVariantMap once = toggle({{u"id"_s, taskText}, {u"messageId"_s, u"m1"_s}});
    EXPECT_EQ(inbox.resolve(once), WatchTaskCommand::setCompletion(task, true));
    EXPECT_EQ(inbox.resolve(once), WatchTaskCommand::ignore(R::duplicateDelivery));
    const QVariantMap anonymous = toggle({{u"id"_s, taskText}, {u"messageId"_s, u""_s}});
    EXPECT_EQ(inbox.resolve(anonymous), WatchTaskCommand::setCompletion(task, true));
    EXPECT_EQ(inbox.resolve(anonymous), WatchTaskCommand::setCompletion(task, true));
    // A refused shape leaves its message id free for a corrected delivery.
    EXPECT_EQ(inbox.resolve(toggle({{u"id"_s, u"bad"_s}, {u"messageId"_s, u"m2"_s}})),
              WatchTaskCommand::ignore(R::malformed));
    EXPECT_EQ(inbox.resolve(toggle({{u"id"_s, taskText}, {u"messageId"_s, u"m2"_s}})),
              WatchTaskCommand::setCompletion(task, true));
}

TEST(WatchTaskCommandInbox, ForgetsTheOldestIdBeyondItsCapacity)
{
    const QString taskText = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;
    const auto message = [&](const char *id) {
        return toggle({{u"id"_s, taskText}, {u"messageId"_s, QString::fromLatin1(id)}});
    };
    WatchTaskCommandInbox inbox(2);
    for (const char *id : {"A", "B", "C"})
        EXPECT_EQ(inbox.resolve(message(id)).kind, WatchTaskCommand::Kind::setCompletion);
    // With room for two ids, C has pushed out A, so A is accepted again and in turn pushes out B,
    // leaving C and A.
    EXPECT_EQ(inbox.resolve(message("A")).kind, WatchTaskCommand::Kind::setCompletion);
    EXPECT_EQ(inbox.order(), (QStringList{u"C"_s, u"A"_s}));
    EXPECT_EQ(inbox.seen().size(), 2);

    // Capacities below 1 are raised to 1, so the latest id can still be remembered.
    EXPECT_EQ(WatchTaskCommandInbox(0).capacity(), 1);
    EXPECT_EQ(WatchTaskCommandInbox(-3).capacity(), 1);
}

} // namespace
} // namespace quorvel
