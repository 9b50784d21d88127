// What the composers hold unsent is kept on this computer as it is typed and is back in its box after a
// killed process; a send that fails keeps the text and names the real cause of the failure.
#include "CaptureIslandFixture.h"

#include "backend/BackendError.h"
#include "editing/AccountDraftStore.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class ComposerDraftsTest : public CaptureIslandTest
{
protected:
    std::unique_ptr<AccountDraftStore> openDrafts()
    {
        return std::make_unique<AccountDraftStore>(folder.path(), u"composer-drafts"_s, [] { return userId; });
    }

    QTemporaryDir folder;
};

TEST_F(ComposerDraftsTest, TheDashboardsUnsentTextIsBackAfterAKillAndAFailedSendKeepsItWithItsCause)
{
    auto kept = openDrafts();
    drafts = kept.get();
    auto island = makeState();
    island->setText(u"Ring the plumber\nabout the boiler"_s);
    // Killed: the card and the store are gone without a word; what reached the disk is all there is.
    kept->waitForWrites();
    island.reset();
    kept.reset();

    kept = openDrafts();
    drafts = kept.get();
    island = makeState();
    EXPECT_EQ(island->text(), u"Ring the plumber\nabout the boiler"_s);

    struct Case
    {
        const char *name;
        BackendErrorKind kind;
        QString line;
    };
    const QList<Case> cases = {
        {"refused", BackendErrorKind::unreachable, u"Couldn't save the note: couldn't reach the server, check your connection"_s},
        {"timed out", BackendErrorKind::timeout, u"Couldn't save the note: the server didn't answer in time"_s},
        {"cut", BackendErrorKind::connectionLost, u"Couldn't save the note: the connection to the server was lost"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entries.failNext = std::make_exception_ptr(BackendError(c.kind, u"Network failure"_s));
        island->submit();
        EXPECT_TRUE(test::waitUntil([&] { return island->errorMessage() == c.line; })) << island->errorMessage().toStdString();
        EXPECT_EQ(island->text(), u"Ring the plumber\nabout the boiler"_s);
    }

    // Sent at last: the box empties and nothing comes back at the next start.
    island->submit();
    ASSERT_TRUE(test::waitUntil([&] { return island->text().isEmpty(); }));
    kept->waitForWrites();
    island.reset();
    kept.reset();
    kept = openDrafts();
    drafts = kept.get();
    EXPECT_EQ(makeState()->text(), QString());
}

} // namespace
} // namespace quorvel::test
