#include "AskChatFixture.h"
#include "AskSessionStore.h"
#include "BackendServiceFixture.h"
#include "HeldWorkers.h"
#include "TempFolderTest.h"
#include "support/StoredFile.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QString storeAccountA = u"2b5a1c9e-0000-4000-8000-00000000000a"_s;
const QString storeAccountB = u"2b5a1c9e-0000-4000-8000-00000000000b"_s;

class AskSessionStoreTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        path = pathTo(u"Quorvel/ask-sessions.json"_s);
    }
    // A start of the app: a file of its own over the same path.
    std::unique_ptr<AskSessionStore> makeStore()
    {
        file.emplace(path);
        return std::make_unique<AskSessionStore>(AskSessionStore::Collaborators{
            rig.service, rig.clock, *file,
            [this] {
                AskDodorServices services = askScriptedServices(script, rig.clock, rig.notifications);
                services.persist = nullptr;
                return services;
            }});
    }
    void signInAs(const QString &id)
    {
        rig.service.publishSignedIn(BackendUser::fromJson(Json{{"id", id.toStdString()}, {"email", "ada@example.com"}}));
    }
    // One answered question in the chat.
    void answer(AskDodorViewModel &model, const QString &question, const QString &text)
    {
        model.setDraft(question);
        model.sendDraft();
        QCoreApplication::processEvents();
        auto call = script->calls.last();
        call->onDelta(text);
        call->finish(DodorChatReply{{DodorChatSource{QUuid::createUuid(), u"Cited"_s, std::nullopt, std::nullopt}}});
    }
    // The newest store's writes and removals are on disk.
    void settled() const { file->waitForWrites(); }
    AskSessionArchive onDisk() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return AskSessionArchive::fromJson(parseJson(file.readAll()));
    }

    BackendServiceRig rig{u"anon"_s};
    std::shared_ptr<AskScript> script = std::make_shared<AskScript>();
    QString path;
    std::optional<AskSessionArchiveFile> file;
};

TEST_F(AskSessionStoreTest, OneLiveChatPerScopeThatOutlivesItsScreen)
{
    signInAs(storeAccountA);
    auto store = makeStore();
    const QUuid project = QUuid::createUuid();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    AskDodorViewModel *atlas = store->model(project, u"Atlas"_s, {});
    EXPECT_EQ(store->model(project, u"Atlas 2"_s, {}), atlas);
    EXPECT_EQ(atlas->projectName(), u"Atlas 2"_s);
    AskDodorViewModel *pinned = store->model(std::nullopt, std::nullopt, {a, b});
    EXPECT_EQ(store->model(lowerText(project), u"Atlas"_s, {lowerText(b), upperText(a)}), pinned)
        << "pinned notes win over a project and their order does not count";
    EXPECT_NE(store->model(std::nullopt, std::nullopt, {a}), pinned);
    EXPECT_EQ(atlas->ownerAccountId(), storeAccountA);
}

TEST_F(AskSessionStoreTest, ChatsSurviveARestartForThirtyDaysWithTheirLastFortyMessages)
{
    signInAs(storeAccountA);
    const QUuid project = QUuid::createUuid();
    {
        auto store = makeStore();
        AskDodorViewModel *chat = store->model(project, u"Atlas"_s, {});
        for (int i = 0; i < 25; ++i)
            answer(*chat, u"Q%1"_s.arg(i), u"A%1"_s.arg(i));
        ASSERT_EQ(chat->messages().size(), 50);
        answer(*store->model(std::nullopt, std::nullopt, {}), u"Everything?"_s, u"Yes"_s);
    }
    settled();
    const AskSessionArchive archive = onDisk();
    EXPECT_EQ(archive.userId, storeAccountA);
    ASSERT_EQ(archive.sessions.size(), 2);

    auto restarted = makeStore();
    AskDodorViewModel *chat = restarted->model(project, u"Atlas"_s, {});
    ASSERT_EQ(chat->messages().size(), 40);
    EXPECT_EQ(chat->messages().first().content, u"Q5"_s);
    EXPECT_EQ(chat->sourcesByMessage().size(), 20);

    // 31 days later the chat is gone, and the file with it at the next read.
    rig.clock.advance(std::chrono::hours(24 * 31));
    auto later = makeStore();
    EXPECT_TRUE(later->model(project, u"Atlas"_s, {})->messages().isEmpty());
    settled();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AskSessionStoreTest, SigningOutDeletesTheChatsAndAnotherAccountNeverSeesThem)
{
    // Launch signed out: nothing is deleted.
    {
        signInAs(storeAccountA);
        auto store = makeStore();
        answer(*store->model(std::nullopt, std::nullopt, {}), u"Q"_s, u"A"_s);
    }
    rig.service.publishSignedOut();
    auto launched = makeStore();
    EXPECT_TRUE(QFile::exists(path));

    // Another account: its first chat is empty and the other file goes at that read.
    signInAs(storeAccountB);
    EXPECT_TRUE(launched->model(std::nullopt, std::nullopt, {})->messages().isEmpty());
    settled();
    EXPECT_FALSE(QFile::exists(path));

    // A chat made before a switch and saved after writes nothing.
    AskDodorViewModel *ofB = launched->model(std::nullopt, std::nullopt, {});
    ofB->setDraft(u"Late"_s);
    ofB->sendDraft();
    QCoreApplication::processEvents();
    auto late = script->calls.last();
    QPointer<AskDodorViewModel> watched(ofB);
    signInAs(storeAccountA);
    AskDodorViewModel *ofA = launched->model(std::nullopt, std::nullopt, {});
    EXPECT_NE(ofA, ofB);
    late->onDelta(u"text"_s);
    late->finish();
    settled();
    EXPECT_FALSE(QFile::exists(path));

    // Signing out after a sign-in deletes the file and drops the live chats.
    answer(*ofA, u"Q"_s, u"A"_s);
    settled();
    ASSERT_TRUE(QFile::exists(path));
    rig.service.publishSignedOut();
    settled();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(launched->liveModelCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

// The disk may stall: a chat kept as its answer ends, and the file removed at a sign-out, are left to a worker;
// the run reads what it asked (a sign-in again finds no chat of the file still on disk), and the removal wins.
TEST_F(AskSessionStoreTest, ChatsAreKeptOffTheWindowsThreadAndASignOutMeanwhileLeavesNoFile)
{
    signInAs(storeAccountA);
    auto store = makeStore();
    answer(*store->model(std::nullopt, std::nullopt, {}), u"Q1"_s, u"A1"_s);
    settled();
    ASSERT_EQ(onDisk().sessions.size(), 1);
    {
        HeldWorkers held(LatestFileWriter::workers());
        answer(*store->model(std::nullopt, std::nullopt, {}), u"Q2"_s, u"A2"_s);
        EXPECT_EQ(onDisk().sessions.value(0).messages.size(), 2) << "the chat was written on the window's thread";
        rig.service.publishSignedOut();
        EXPECT_TRUE(QFile::exists(path)) << "the file was removed on the window's thread";
        signInAs(storeAccountA);
        EXPECT_TRUE(store->model(std::nullopt, std::nullopt, {})->messages().isEmpty())
            << "a chat of the signed-out account came back from the file not removed yet";
    }
    settled();
    EXPECT_FALSE(QFile::exists(path)) << "the chat written before the sign-out outlived it";
}

} // namespace
} // namespace quorvel::test
