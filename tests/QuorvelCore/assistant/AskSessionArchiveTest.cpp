/*
 * Checks how Ask chats are keyed, trimmed, encoded and kept on disk. Small builders make messages,
 * sources and sessions dated relative to one fixed moment, so ages and sort order do not depend on
 * the real clock. The archive tests hand that moment to upsert, prune and session, then look at
 * what is left or at the encoded bytes. The file tests write through one AskSessionArchiveFile and
 * read through a second on the same path, which separates what reached the disk from what is still
 * pending. Writes run on a worker, so waitForWrites has to come before the disk is judged.
 */
#include "assistant/AskSessionArchive.h"
#include "assistant/AskSessionArchiveFile.h"
#include "assistant/AskSessionScope.h"

#include "EventWait.h"
#include "HeldWorkers.h"
#include "LogCapture.h"
#include "TempFolderTest.h"
#include "support/StoredFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QString account = u"2b5a1c9e-0000-4000-8000-0000000000ab"_s;
// The 250 ms here and the 125 ms in other timestamps are exact binary fractions, so they survive
// being stored as seconds in a double and can be compared for equality.
const QDateTime archiveNow(QDate(2026, 3, 4), QTime(15, 0, 0, 250), Qt::UTC);

// Pads n to the twelve digits of the last UUID group, so 41 ends in 000000000041. The id is the
// same for the same n, which lets a test name a message by its number.
QUuid messageId(int n)
{
    return QUuid::fromString(u"A0000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

// A higher n is a later message: n = 1 lies 99 seconds before archiveNow and n = 41 lies 59
// seconds before it, so numbering and time agree.
ChatMessage chatLine(int n, const QString &role, const QString &content)
{
    return ChatMessage{messageId(n), role, content, archiveNow.addSecs(n - 100), std::nullopt};
}

// The id is the same on each call, so two cited notes differ by title alone.
DodorChatSource citedNote(const QString &title)
{
    return DodorChatSource{QUuid::fromString(u"5E000000-0000-4000-8000-00000000005E"_s), title,
                           QDateTime(QDate(2026, 2, 1), QTime(8, 30, 0, 125), Qt::UTC), u"voice"_s};
}

// A positive age puts updatedAt in the past; a negative one puts it ahead of archiveNow, which the
// pruning test uses for a session from the future.
AskSession sessionOf(const QString &key, QList<ChatMessage> messages, qint64 ageSeconds = 60,
                     QMap<QString, QList<DodorChatSource>> sources = {})
{
    return AskSession{key, std::move(messages), std::move(sources), archiveNow.addSecs(-ageSeconds)};
}

// Keeps the stored order, so comparing the result checks the sorting as well as which sessions
// survived.
QStringList keysOf(const AskSessionArchive &archive)
{
    QStringList keys;
    for (const AskSession &session : archive.sessions)
        keys.append(session.scopeKey);
    return keys;
}

// Pinned notes take precedence over a project, and a project over everything. The key of a pinned
// scope lists its ids in lower case and sorted: first ends in 2 and second in 1, yet the key
// starts with the one ending in 1. A key therefore does not depend on the order in which notes
// were picked.
TEST(AskSessionScopeTest, KeysNameTheScope)
{
    const QUuid project = QUuid::fromString(u"B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E"_s);
    const QUuid first = QUuid::fromString(u"0A000000-0000-4000-8000-000000000002"_s);
    const QUuid second = QUuid::fromString(u"0A000000-0000-4000-8000-000000000001"_s);
    EXPECT_EQ(AskSessionScope::make(project, {first, second}).key(),
              u"pinned:0a000000-0000-4000-8000-000000000001,0a000000-0000-4000-8000-000000000002"_s);
    EXPECT_EQ(AskSessionScope::make(project, {}).key(), u"project:b1c2d3e4-f5a6-4b7c-8d9e-0f1a2b3c4d5e"_s);
    EXPECT_EQ(AskSessionScope::make(std::nullopt, {}).key(), u"everything"_s);
    EXPECT_EQ(AskSessionScope::make(std::nullopt, {second, first}), AskSessionScope::pinned({first, second}));
    EXPECT_EQ(AskSessionScope::make(project, {}).kind(), AskSessionScope::Kind::project);
    EXPECT_NE(AskSessionScope::project(project), AskSessionScope::everything());
    // Equal scopes have to hash alike, or a hash container would miss a pinned scope whose ids
    // were given in another order.
    EXPECT_EQ(qHash(AskSessionScope::pinned({first, second})), qHash(AskSessionScope::pinned({second, first})));
}

// One archive goes through several upserts under the same key, so each step also shows that the
// new session replaces the old one instead of joining it.
TEST(AskSessionArchiveTest, UpsertKeepsWhatIsWorthKeeping)
{
    AskSessionArchive archive{account, {}};
    const QString key = u"everything"_s;
    QList<ChatMessage> chat = {chatLine(1, u"user"_s, u"What did I promise Bo?"_s), chatLine(2, u"assistant"_s, {})};
    archive.upsert(sessionOf(key, chat), archiveNow);
    ASSERT_EQ(archive.sessions.size(), 1);
    EXPECT_EQ(archive.sessions.first().messages, QList<ChatMessage>{chat.first()}) << "the empty answer is dropped";

    ChatMessage failed = chatLine(3, u"assistant"_s, {});
    // The content is still empty here. The failure alone is what saves this answer from being
    // dropped like the one in the first upsert.
    failed.failure = ChatMessageFailure{u"The answer could not be loaded."_s, true};
    archive.upsert(sessionOf(key, {chat.first(), failed}), archiveNow);
    EXPECT_EQ(archive.sessions.first().messages.last().failure, failed.failure) << "a failed answer stays";

    // The key already holds a session with two messages, so an upsert with nothing worth keeping
    // has to remove that session, not merely skip the insert.
    archive.upsert(sessionOf(key, {chatLine(4, u"assistant"_s, {})}), archiveNow);
    EXPECT_TRUE(archive.sessions.isEmpty()) << "a chat with nothing kept leaves no session";

    // Goes one message over the limit: of 1 to 41 the oldest is cut, leaving 2 to 41, which is 40
    // messages.
    QList<ChatMessage> long41;
    QMap<QString, QList<DodorChatSource>> sources;
    for (int n = 1; n <= 41; ++n)
        long41.append(chatLine(n, n % 2 ? u"user"_s : u"assistant"_s, u"line %1"_s.arg(n)));
    // Four source entries, of which one may stay. Message 1 is cut by the limit, message 4 has an
    // empty list and message 99 is not in the chat. The key for message 2 is in upper case to show
    // that matching ignores case while the stored key keeps its spelling.
    sources.insert(lowerText(messageId(1)), {citedNote(u"Dropped with message 1"_s)});
    sources.insert(upperText(messageId(2)), {citedNote(u"Kept, key as written"_s)});
    sources.insert(lowerText(messageId(4)), {});
    sources.insert(lowerText(messageId(99)), {citedNote(u"No such message"_s)});
    archive.upsert(sessionOf(key, long41, 60, sources), archiveNow);
    const AskSession &stored = archive.sessions.first();
    ASSERT_EQ(stored.messages.size(), AskSessionArchive::maxMessagesPerSession);
    EXPECT_EQ(stored.messages.first().id, messageId(2));
    EXPECT_EQ(stored.messages.last().id, messageId(41));
    EXPECT_EQ(stored.sources.keys(), QStringList{upperText(messageId(2))});
    // The lookup goes through sourcesByMessage, which is keyed by the parsed id, so the upper-case
    // spelling of the stored key does not matter to a reader.
    EXPECT_EQ(stored.sourcesByMessage().value(messageId(2)).first().title, u"Kept, key as written"_s);
}

TEST(AskSessionArchiveTest, PruneKeepsTwelveFreshSessionsNewestFirst)
{
    AskSessionArchive archive{account, {}};
    // The ages fall from 999 seconds for project:01 to 988 for project:12, so project:01 is the
    // oldest once a thirteenth session arrives.
    for (int n = 1; n <= 12; ++n)
        archive.upsert(sessionOf(u"project:%1"_s.arg(n, 2, 10, QLatin1Char('0')), {chatLine(n, u"user"_s, u"q"_s)}, 1000 - n),
                       archiveNow);
    archive.upsert(sessionOf(u"everything"_s, {chatLine(13, u"user"_s, u"q"_s)}, 10), archiveNow);
    ASSERT_EQ(archive.sessions.size(), AskSessionArchive::maxSessions);
    EXPECT_EQ(archive.sessions.first().scopeKey, u"everything"_s);
    EXPECT_FALSE(archive.session(u"project:01"_s, archiveNow)) << "the thirteenth pushes out the oldest";
    EXPECT_EQ(archive.sessions.last().scopeKey, u"project:02"_s);

    // Filled directly instead of through upsert, so the list is still unsorted and still holds the
    // expired session when the checks begin.
    AskSessionArchive ties{account,
                           {sessionOf(u"pinned:b"_s, {chatLine(1, u"user"_s, u"q"_s)}, 5),
                            sessionOf(u"everything"_s, {chatLine(2, u"user"_s, u"q"_s)}, 5),
                            sessionOf(u"old"_s, {chatLine(3, u"user"_s, u"q"_s)}, AskSessionArchive::maxAge.count()),
                            sessionOf(u"almost"_s, {chatLine(4, u"user"_s, u"q"_s)}, AskSessionArchive::maxAge.count() - 1),
                            sessionOf(u"future"_s, {chatLine(5, u"user"_s, u"q"_s)}, -3600)}};
    // session applies the age limit itself: prune has not run yet, and the expired entry is still
    // in the list, but asking for it gives nothing. One second under the limit is still returned.
    EXPECT_EQ(ties.session(u"almost"_s, archiveNow)->scopeKey, u"almost"_s);
    EXPECT_FALSE(ties.session(u"old"_s, archiveNow)) << "exactly 30 days is too old";
    ties.prune(archiveNow);
    // Sorted by updatedAt with the newest first, so the session dated an hour ahead leads. The two
    // that are both 5 seconds old are ordered by key, since everything comes before pinned:b here
    // although it was inserted after it.
    EXPECT_EQ(keysOf(ties), (QStringList{u"future"_s, u"everything"_s, u"pinned:b"_s, u"almost"_s}));
    ties.removeSession(u"everything"_s);
    EXPECT_EQ(keysOf(ties), (QStringList{u"future"_s, u"pinned:b"_s, u"almost"_s}));
}

// Decoding does not report an error: input that is absent, unreadable, incomplete or owned by
// someone else turns into an empty archive for the account that was asked for.
TEST(AskSessionArchiveTest, DecodesOnlyTheAccountsOwnStrictArchive)
{
    AskSessionArchive archive{account, {}};
    archive.upsert(sessionOf(u"everything"_s, {chatLine(1, u"user"_s, u"q"_s), chatLine(2, u"assistant"_s, u"a"_s)}, 60,
                             {{lowerText(messageId(2)), {citedNote(u"Standup notes"_s)}}}),
                   archiveNow);
    const QByteArray bytes = archive.encoded();
    // The account is passed in upper case while the archive was written in lower case, so the
    // owner check must ignore case.
    EXPECT_EQ(AskSessionArchive::decodeForAccount(bytes, account.toUpper()), archive);

    const AskSessionArchive empty{account, {}};
    EXPECT_EQ(AskSessionArchive::decodeForAccount(std::nullopt, account), empty);
    EXPECT_EQ(AskSessionArchive::decodeForAccount(QByteArray("{not json"), account), empty);
    // The empty result carries the id that was asked for, not the one found in the bytes.
    EXPECT_EQ(AskSessionArchive::decodeForAccount(bytes, u"9b5a1c9e-0000-4000-8000-0000000000ab"_s),
              (AskSessionArchive{u"9b5a1c9e-0000-4000-8000-0000000000ab"_s, {}}))
        << "another account's chats are never handed out";

    Json json = Json::parse(bytes.toStdString());
    // One missing field in the second message voids the whole archive. The first message is intact
    // but is not salvaged.
    json["sessions"][0]["messages"][1].erase("timestamp");
    EXPECT_EQ(AskSessionArchive::decodeForAccount(QByteArray::fromStdString(json.dump()), account), empty);
}

// Pins the stored form field by field, because files already on disk have to stay readable: a
// change to a name, a letter case or a date format here breaks them.
TEST(AskSessionArchiveTest, TheFileForm)
{
    ChatMessage answer = chatLine(2, u"assistant"_s, u"You promised the deck."_s);
    // Replaces the time given by chatLine with one whose stored number can be written out below.
    answer.timestamp = QDateTime(QDate(2026, 3, 4), QTime(14, 58, 20, 125), Qt::UTC);
    AskSessionArchive archive{account,
                              {AskSession{u"project:b1c2d3e4-f5a6-4b7c-8d9e-0f1a2b3c4d5e"_s,
                                          {answer},
                                          {{lowerText(messageId(2)), {citedNote(u"Standup notes"_s)}}},
                                          archiveNow}}};
    const Json json = Json::parse(archive.encoded().toStdString());
    EXPECT_EQ(archive.encoded().count('\n'), 0) << "compact";
    EXPECT_EQ(json["userId"], account.toStdString());
    const Json &session = json["sessions"][0];
    EXPECT_DOUBLE_EQ(session["updatedAt"].get<double>(), DateCoding::toReferenceSeconds(archiveNow));
    // Seconds counted from the start of 2001 in UTC: 9193 days make 794275200, and 14:58:20.125
    // adds 53900.125, which gives 794329100.125.
    EXPECT_DOUBLE_EQ(session["messages"][0]["timestamp"].get<double>(), 794329100.125);
    // A message id is written in upper case, while a key under sources keeps the lower case it was
    // given, so the two spellings of one id differ inside the same file.
    EXPECT_EQ(session["messages"][0]["id"], "A0000000-0000-4000-8000-000000000002");
    EXPECT_FALSE(session["messages"][0].contains("failure"));
    EXPECT_EQ(session["sources"].begin().key(), "a0000000-0000-4000-8000-000000000002");
    // Comparing the dumped text also fixes the order of the fields. The time of a source is ISO
    // text with milliseconds, unlike the numeric times of sessions and messages.
    EXPECT_EQ(session["sources"].begin().value()[0].dump(),
              R"({"id":"5E000000-0000-4000-8000-00000000005E","title":"Standup notes","timestamp":"2026-02-01T08:30:00.125Z","source_type":"voice"})");

    // An expected value of nullopt means that decoding must throw.
    struct Case { const char *json; std::optional<DodorChatSource> expected; };
    const QUuid sourceId = QUuid::fromString(u"5e000000-0000-4000-8000-00000000005e"_s);
    // The rules differ by field. The id is required. A missing title becomes "(untitled)", but a
    // title that is a number throws, and so does a source_type that is not text. A timestamp is
    // lenient: a number or unparsable text simply leaves it unset.
    const std::vector<Case> cases = {
        {R"({"id":"5e000000-0000-4000-8000-00000000005e"})", DodorChatSource{sourceId, u"(untitled)"_s, {}, {}}},
        {R"({"id":"5e000000-0000-4000-8000-00000000005e","title":"T","timestamp":1700000000})",
         DodorChatSource{sourceId, u"T"_s, {}, {}}},
        {R"({"id":"5e000000-0000-4000-8000-00000000005e","title":"T","timestamp":"2026-02-01T08:30:00Z"})",
         DodorChatSource{sourceId, u"T"_s, QDateTime(QDate(2026, 2, 1), QTime(8, 30), Qt::UTC), {}}},
        {R"({"id":"5e000000-0000-4000-8000-00000000005e","timestamp":"yesterday","source_type":"meeting"})",
         DodorChatSource{sourceId, u"(untitled)"_s, {}, u"meeting"_s}},
        {R"({"id":"5e000000-0000-4000-8000-00000000005e","title":7})", std::nullopt},
        {R"({"id":"5e000000-0000-4000-8000-00000000005e","source_type":false})", std::nullopt},
        {R"({"title":"T"})", std::nullopt},
    };
    for (const Case &c : cases) {
        std::optional<DodorChatSource> read;
        // read stays empty when JsonDecodingError is thrown, which is what the nullopt cases
        // compare with. An exception of another type leaves the loop and fails the test.
        try {
            read = DodorChatSource::fromJson(Json::parse(c.json));
        } catch (const JsonDecodingError &) {
        }
        EXPECT_EQ(read, c.expected) << c.json;
    }
}

// Adds nothing to its base. TEST_F takes the suite name from the fixture class, so this gives the
// file tests a name of their own.
class AskSessionArchiveFileTest : public TempFolderTest
{
};

TEST_F(AskSessionArchiveFileTest, RoundTripsOwnerOnly)
{
    const AskSessionArchiveFile file(pathTo(u"Quorvel/ask-sessions.json"_s));
    // What the disk holds, read by a file of its own as the next start would.
    const auto onDisk = [&file] { return AskSessionArchiveFile(file.path()).read(); };
    EXPECT_FALSE(file.read()) << "no file yet";
    AskSessionArchive archive{account, {}};
    archive.upsert(sessionOf(u"everything"_s, {chatLine(1, u"user"_s, u"What is due Friday?"_s)}), archiveNow);
    file.write(archive);
    // write only queues the bytes. Without this wait the fresh reader below could run before the
    // worker has made the file.
    file.waitForWrites();
    EXPECT_EQ(AskSessionArchive::decodeForAccount(onDisk(), account), archive);

    // Returns just the permission bits, since the mask drops the file type that st_mode also
    // holds. The check inside is EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    const auto mode = [&file] {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file.path()).constData(), &info), 0);
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(), 0600u);
    // A file left readable by an older build is tightened by the next write.
    QFile::setPermissions(file.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
    archive.removeSession(u"everything"_s);
    file.write(archive);
    file.waitForWrites();
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(AskSessionArchive::decodeForAccount(onDisk(), account), archive);

    file.remove();
    file.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(file.path()));
    // A second removal finds no file and must pass quietly, leaving read with nothing to answer.
    file.remove();
    file.waitForWrites();
    EXPECT_FALSE(file.read()) << "a file already gone is gone";

    // Only the path is compared; the test does not write to the user's real data folder.
    const std::optional<AskSessionArchiveFile> standard = AskSessionArchiveFile::standard();
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->path(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quorvel/ask-sessions.json"_s);
}

// The disk may stall: the calling thread neither writes nor removes the file, reads answer with what was asked
// last, and a removal asked after a write is what the file ends as.
TEST_F(AskSessionArchiveFileTest, WritesAndRemovalsRunOnAWorkerInTheOrderAsked)
{
    const AskSessionArchiveFile file(pathTo(u"Quorvel/ask-sessions.json"_s));
    AskSessionArchive first{account, {}};
    first.upsert(sessionOf(u"everything"_s, {chatLine(1, u"user"_s, u"First"_s)}), archiveNow);
    file.write(first);
    file.waitForWrites();
    // Keeps the bytes of the first write, so the test can later tell whether the second one has
    // touched the disk.
    const std::optional<QByteArray> firstBytes = AskSessionArchiveFile(file.path()).read();
    ASSERT_TRUE(firstBytes);

    AskSessionArchive second = first;
    second.upsert(sessionOf(u"everything"_s, {chatLine(1, u"user"_s, u"First"_s), chatLine(2, u"assistant"_s, u"Second"_s)}),
                  archiveNow);
    {
        // While the workers are held, requests pile up and the disk stays as it was. The inner
        // block ends the hold before waitForWrites, which could not finish otherwise.
        HeldWorkers held(LatestFileWriter::workers());
        file.write(second);
        // Two views of one path: a new object sees the first bytes on disk, while the object that
        // was asked to write already answers with the second archive.
        EXPECT_EQ(AskSessionArchiveFile(file.path()).read(), firstBytes) << "written on the calling thread";
        EXPECT_EQ(AskSessionArchive::decodeForAccount(file.read(), account), second);
        file.remove();
        EXPECT_TRUE(QFileInfo::exists(file.path())) << "removed on the calling thread";
        EXPECT_FALSE(file.read()) << "a file to be removed still answered";
    }
    // With the workers free again, the queued write must not land after the removal and bring the
    // file back.
    file.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(file.path())) << "the earlier write outlived the removal";
}

TEST_F(AskSessionArchiveFileTest, AWriteThatCannotHappenIsReported)
{
    // Its folder would have to be made where a plain file already is.
    QFile blocker(pathTo(u"Quorvel"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AskSessionArchiveFile file(pathTo(u"Quorvel/ask-sessions.json"_s));
    // Has to exist before the write, or the message could be logged before anyone listens.
    const LogCapture log;
    const AskSessionArchive archive{account, {}};
    file.write(archive);
    file.waitForWrites();
    ASSERT_TRUE(waitUntil([&log] { return log.contains(u"Could not write the Ask chats"_s); }, 20000));
    EXPECT_FALSE(AskSessionArchiveFile(file.path()).read());
    // A failed write leaves its bytes pending in this object, so read still answers with them
    // although a new object finds nothing on disk.
    EXPECT_EQ(file.read(), archive.encoded()) << "the chats are dropped instead of kept for another try";
}

} // namespace
} // namespace quorvel::test
