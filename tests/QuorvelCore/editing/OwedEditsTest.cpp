// Edits the backend did not take, kept on disk per account and sent again without the user: the store's
// file (per account, damaged files set aside), the retry moments (back-off on the clock, an answering
// backend, a start over the same folder), newest value winning, and a note gone from the server.
#include "EventWait.h"
#include "ManualClock.h"
#include "TempFolderTest.h"

#include "backend/BackendError.h"
#include "editing/AccountDraftStore.h"
#include "editing/ComposerDraft.h"
#include "editing/EntryManualEditError.h"
#include "editing/OwedEditConflict.h"
#include "editing/OwedEdits.h"

#include <QtCore/QFile>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid alice = QUuid::fromString(u"11111111-0000-4000-8000-0000000000A1"_s);
const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-0000000000B2"_s);
const QUuid noteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000C3"_s);

class OwedEditsTest : public TempFolderTest
{
protected:
    std::unique_ptr<AccountDraftStore> makeStore()
    {
        return std::make_unique<AccountDraftStore>(folder(), u"owed-edits"_s, [this] { return signedIn; });
    }

    // A fresh service over the folder's file, as the next start builds it.
    void build()
    {
        owed.reset();
        store = makeStore();
        owed = std::make_unique<OwedEdits>(*store, clock, [this](QUuid id) -> QCoro::Task<bool> {
            ++existenceChecks;
            co_return !gone.contains(id);
        });
        owed->setSender(OwedEdits::title, [this](QUuid id, Json value) -> QCoro::Task<> {
            sent.append({id, QString::fromStdString(value.get<std::string>())});
            if (std::exception_ptr error = std::exchange(nextFailure, nullptr))
                std::rethrow_exception(error);
            if (backendDown)
                throw BackendError(BackendErrorKind::unreachable, u"Network failure (unreachable)"_s);
            co_return;
        });
    }

    // Sends are coroutines that finish at once: queued retries run once events are processed.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    std::optional<QUuid> signedIn = alice;
    ManualClock clock;
    std::unique_ptr<AccountDraftStore> store;
    std::unique_ptr<OwedEdits> owed;
    QList<QPair<QUuid, QString>> sent;
    std::exception_ptr nextFailure;
    bool backendDown = false;
    QSet<QUuid> gone;
    int existenceChecks = 0;
};

TEST_F(OwedEditsTest, TheFileIsPerAccountAndADamagedOneIsSetAsideNotEmptied)
{
    auto first = makeStore();
    first->setValue(u"a"_s, Json("alice's words"));
    signedIn = bob;
    EXPECT_EQ(first->value(u"a"_s), std::nullopt) << "another account never reads it";
    first->setValue(u"a"_s, Json("bob's words"));
    signedIn = std::nullopt;
    EXPECT_EQ(first->value(u"a"_s), std::nullopt);
    first->setValue(u"b"_s, Json("nobody's"));
    EXPECT_TRUE(first->keys().isEmpty());
    first->waitForWrites();
    first.reset();

    signedIn = alice;
    auto second = makeStore();
    EXPECT_EQ(second->value(u"a"_s), Json("alice's words")) << "kept over a new start";
    const QString path = *second->filePath();
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    second.reset();

    for (const QByteArray &damage : {QByteArray("{\"a\": \"cut sho"), QByteArray("\x00\x01junk", 6), QByteArray("[1,2]")}) {
        SCOPED_TRACE(damage.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damage);
        }
        auto damaged = makeStore();
        EXPECT_EQ(damaged->value(u"a"_s), std::nullopt);
        QFile aside(path + u".corrupt"_s);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged file is kept aside";
        EXPECT_EQ(aside.readAll(), damage);
        damaged->setValue(u"c"_s, Json("new"));
        damaged->waitForWrites();
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(OwedEditsTest, AFailedEditIsSentAgainWithItsNewestValueUntilTheBackendTakesIt)
{
    build();
    owed->owe(noteId, OwedEdits::title, Json("Plan A"));
    owed->failed(noteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("500")));
    EXPECT_TRUE(owed->isFailing(noteId));
    // The user typed on before the retry: only the newest value is sent.
    owed->owe(noteId, OwedEdits::title, Json("Plan B"));

    backendDown = true;
    clock.advance(OwedEdits::firstRetry);
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().second, u"Plan B"_s);
    EXPECT_TRUE(owed->isFailing(noteId));

    // Backing off: nothing before the doubled delay.
    clock.advance(OwedEdits::firstRetry * 2 - std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(sent.size(), 1);
    backendDown = false;
    clock.advance(std::chrono::milliseconds(1));
    settle();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last().second, u"Plan B"_s);
    EXPECT_FALSE(owed->isFailing(noteId));
    EXPECT_EQ(owed->owed(noteId, OwedEdits::title), std::nullopt) << "dropped once taken";
    clock.advance(OwedEdits::longestRetry);
    settle();
    EXPECT_EQ(sent.size(), 2) << "nothing more is sent";
}

TEST_F(OwedEditsTest, AnAnsweringBackendOrTheNextStartSendsWhatIsOwed)
{
    build();
    owed->owe(noteId, OwedEdits::title, Json("Plan C"));
    owed->failed(noteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("bad json")));
    backendDown = true;
    clock.advance(OwedEdits::firstRetry);
    settle();
    ASSERT_EQ(sent.size(), 1);

    // The backend answers another request: the owed edit goes at once, without waiting for the timer,
    // but not right on the heels of the last attempt.
    backendDown = false;
    clock.advance(OwedEdits::firstRetry / 2);
    owed->backendAnswered();
    settle();
    EXPECT_EQ(sent.size(), 1);
    clock.advance(OwedEdits::firstRetry / 2);
    owed->backendAnswered();
    settle();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_FALSE(owed->isFailing(noteId));

    // An open page writes its own note: the service only asks it to.
    QList<QUuid> asked;
    QObject::connect(owed.get(), &OwedEdits::retryDue, [&](QUuid id) { asked.append(id); });
    owed->hold(noteId);
    owed->owe(noteId, OwedEdits::title, Json("Plan D"));
    owed->failed(noteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("500")));
    clock.advance(OwedEdits::firstRetry);
    settle();
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(asked, QList<QUuid>{noteId});

    // Killed here: no quit, the service and its store are simply gone; the next start sends it.
    store->waitForWrites();
    build();
    EXPECT_TRUE(owed->isFailing(noteId)) << "the row says so again after the start";
    owed->start();
    settle();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.last(), qMakePair(noteId, u"Plan D"_s));
    EXPECT_FALSE(owed->isFailing(noteId));

    // Another account's start sends nothing of Alice's.
    owed->owe(noteId, OwedEdits::title, Json("Plan E"));
    store->waitForWrites();
    signedIn = bob;
    build();
    owed->start();
    settle();
    EXPECT_EQ(sent.size(), 3);
}

// The lists showing a note still hold its old value after the service itself sent the edit: they are told, and
// only then (not for a failed try, nor for a page that wrote its own note).
TEST_F(OwedEditsTest, AnEditTheServiceSentItselfIsAnnouncedOnceTaken)
{
    build();
    QList<QPair<QUuid, QString>> announced;
    QObject::connect(owed.get(), &OwedEdits::sentWithoutPage, [&](QUuid id, const QString &field) { announced.append({id, field}); });
    owed->owe(noteId, OwedEdits::title, Json("Plan F"));
    owed->failed(noteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("500")));
    backendDown = true;
    clock.advance(OwedEdits::firstRetry);
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(announced.isEmpty()) << "the try failed";
    backendDown = false;
    clock.advance(OwedEdits::firstRetry * 2);
    settle();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(announced, (QList<QPair<QUuid, QString>>{{noteId, OwedEdits::title}}));

    // A page that holds its note writes it and updates its list itself.
    owed->hold(noteId);
    owed->owe(noteId, OwedEdits::title, Json("Plan G"));
    owed->taken(noteId, OwedEdits::title, Json("Plan G"));
    settle();
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(OwedEditsTest, AnEditOfANoteGoneFromTheServerIsDroppedAndSaidOnce)
{
    build();
    const std::exception_ptr noRow = std::make_exception_ptr(EntryManualEditError::notFound());
    // Refused but still there (a row policy, a moment's race): kept.
    owed->owe(noteId, OwedEdits::title, Json("Kept"));
    owed->failed(noteId, OwedEdits::title, noRow);
    settle();
    EXPECT_EQ(existenceChecks, 1);
    EXPECT_TRUE(owed->isFailing(noteId));
    EXPECT_EQ(owed->notice(), std::nullopt);

    gone.insert(noteId);
    int notices = 0;
    QObject::connect(owed.get(), &OwedEdits::noticeChanged, [&] { ++notices; });
    nextFailure = std::make_exception_ptr(BackendError(BackendErrorKind::noRowChanged, u"gone"_s));
    clock.advance(OwedEdits::firstRetry);
    settle();
    EXPECT_EQ(owed->owed(noteId, OwedEdits::title), std::nullopt);
    EXPECT_FALSE(owed->isFailing(noteId));
    EXPECT_EQ(owed->notice(), u"A note you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s);
    EXPECT_EQ(notices, 1);
    clock.advance(OwedEdits::longestRetry);
    settle();
    EXPECT_EQ(sent.size(), 1) << "nothing more is tried for it";
}

TEST_F(OwedEditsTest, AComposerDraftIsKeptAsTypedAndGoneOnceEmptied)
{
    auto drafts = makeStore();
    ComposerDraft box(ComposerDraft::dashboard, drafts.get());
    EXPECT_EQ(box.restore(), std::nullopt);
    box.keep(u"Call the bank\nabout the card"_s);
    drafts->waitForWrites();
    drafts.reset();

    drafts = makeStore();
    ComposerDraft again(ComposerDraft::dashboard, drafts.get());
    EXPECT_EQ(again.restore(), u"Call the bank\nabout the card"_s);
    EXPECT_EQ(ComposerDraft(ComposerDraft::notePage(u"x"_s), drafts.get()).restore(), std::nullopt);
    again.keep(u"  \n"_s);
    EXPECT_EQ(again.restore(), std::nullopt);
}

// Several owed edits refused because their notes changed elsewhere: each one's words are offered in turn,
// oldest first, and stay in the account's file (through a restart) until the user copies, applies or
// dismisses that one.
struct RefusedEdit
{
    QUuid id;
    QString field;
    QString words;
};

TEST_F(OwedEditsTest, EveryRefusedEditKeepsItsWordsUntilTheUserDealsWithIt)
{
    const QUuid otherNote = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000D4"_s);
    const std::vector<std::pair<const char *, std::vector<RefusedEdit>>> cases = {
        {"the title and the text of one note",
         {{noteId, OwedEdits::title, u"My title"_s}, {noteId, OwedEdits::body, u"My text"_s}}},
        {"the titles of two notes", {{noteId, OwedEdits::title, u"My title"_s}, {otherNote, OwedEdits::title, u"Other title"_s}}},
        {"three edits of two notes",
         {{noteId, OwedEdits::title, u"My title"_s},
          {noteId, OwedEdits::body, u"My text"_s},
          {otherNote, OwedEdits::title, u"Other title"_s}}},
    };
    for (const auto &[name, edits] : cases) {
        SCOPED_TRACE(name);
        store.reset();
        build();
        store->clear();
        QList<QPair<QUuid, QString>> written;
        bool refusing = true;
        const auto sender = [&](QUuid id, Json value) -> QCoro::Task<> {
            const QString words = QString::fromStdString(value.get<std::string>());
            if (refusing)
                throw OwedEditConflict(u"Planning"_s, Json("Changed on the phone"));
            written.append({id, words});
            co_return;
        };
        owed->setSender(OwedEdits::title, sender);
        owed->setSender(OwedEdits::body, sender);
        for (const RefusedEdit &edit : edits) {
            owed->owe(edit.id, edit.field, Json(edit.words.toStdString()), OwedEdits::Basis{std::nullopt, std::nullopt, u"Planning"_s});
            owed->failed(edit.id, edit.field, std::make_exception_ptr(std::runtime_error("500")));
        }
        clock.advance(OwedEdits::firstRetry);
        ASSERT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
        const auto fileHolds = [&](const QString &words) {
            store->waitForWrites();
            QFile file(*store->filePath());
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(words.toUtf8());
        };

        for (size_t at = 0; at < edits.size(); ++at) {
            SCOPED_TRACE(at);
            for (size_t later = at; later < edits.size(); ++later)
                EXPECT_TRUE(fileHolds(edits[later].words)) << "kept until dealt with: " << edits[later].words.toStdString();
            // A restart changes nothing of it.
            build();
            owed->setSender(OwedEdits::title, sender);
            owed->setSender(OwedEdits::body, sender);
            EXPECT_EQ(owed->noticeText(),
                      u"Your change to \u201CPlanning\u201D wasn't saved because the note was changed on another device"_s);
            ASSERT_EQ(owed->noticeUnsentText(), edits[at].words) << "offered in turn, none replaced";
            EXPECT_EQ(owed->noticeCount(), int(edits.size() - at));
            // Dealt with: the middle one is applied, the others copied and dismissed.
            if (at == 1) {
                refusing = false;
                owed->applyUnsent();
                ASSERT_TRUE(waitUntil([&] { return written.size() == 1; }));
                EXPECT_EQ(written.first(), qMakePair(edits[at].id, edits[at].words));
            } else {
                owed->dismissNotice();
            }
            EXPECT_FALSE(fileHolds(edits[at].words)) << "gone once dealt with";
        }
        EXPECT_EQ(owed->noticeText(), QString());
        EXPECT_EQ(owed->noticeCount(), 0);
    }
}

} // namespace
} // namespace quorvel::test
