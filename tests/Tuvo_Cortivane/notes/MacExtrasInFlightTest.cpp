// The app-wide record of extras in progress, with real page objects that go away mid-test.
#include "ExtrasPage.h"
#include "MacExtrasInFlight.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const QUuid extrasNote = QUuid::fromString(u"2A000000-0000-4000-8000-0000000000A1"_s);
const QUuid extrasOtherNote = QUuid::fromString(u"2A000000-0000-4000-8000-0000000000A2"_s);

// Being a QObject as well as an ExtrasPage lets the fake vanish like a real page: pageObject()
// hands out the object itself, so destroying the fake is what the record has to notice.
class FakeNotePage final : public QObject, public ExtrasPage
{
public:
    explicit FakeNotePage(QUuid entryId)
        : m_entryId(entryId)
    {
    }

    QObject *pageObject() override { return this; }
    QUuid pageEntryId() const override { return m_entryId; }
    void setTopBanner(const std::optional<QString> &banner) override { topBanner = banner; }

    // Stays nullopt until setTopBanner() is called, which lets a test tell a failure that was
    // delivered from one that was not.
    std::optional<QString> topBanner;

private:
    QUuid m_entryId;
};

TEST(MacExtrasInFlight, KindsInProgressArePerNoteAndAnnouncedOnce)
{
    MacExtrasInFlight inFlight;
    QSignalSpy making(&inFlight, &MacExtrasInFlight::makingChanged);
    QSignalSpy translating(&inFlight, &MacExtrasInFlight::translatingChanged);
    inFlight.startMaking(ArtifactKind::email, extrasNote);
    // The repeated start of the same kind emits nothing: email once and handoff once make two
    // signals for three calls.
    inFlight.startMaking(ArtifactKind::email, extrasNote);
    inFlight.startMaking(ArtifactKind::handoff, extrasNote);
    EXPECT_EQ(making.count(), 2);
    EXPECT_EQ(inFlight.making().value(extrasNote), (QList<ArtifactKind>{ArtifactKind::email, ArtifactKind::handoff}));
    EXPECT_TRUE(inFlight.isMaking(ArtifactKind::email, extrasNote));
    EXPECT_FALSE(inFlight.isMaking(ArtifactKind::email, extrasOtherNote));

    // listen was never started here, yet the note still holds email and handoff, so the call is
    // announced: 2 + 1 = 3.
    inFlight.finishMaking(ArtifactKind::listen, extrasNote);
    EXPECT_EQ(making.count(), 3) << "a note with a list announces every finish";
    inFlight.finishMaking(ArtifactKind::email, extrasNote);
    // Removing the last kind drops the note's key from the map. These two finishes bring the count
    // to 5, and the repeated one below finds no list and stays silent.
    inFlight.finishMaking(ArtifactKind::handoff, extrasNote);
    EXPECT_FALSE(inFlight.making().contains(extrasNote));
    inFlight.finishMaking(ArtifactKind::handoff, extrasNote);
    EXPECT_EQ(making.count(), 5) << "nothing for a note without a list";

    // Translating is one flag per note, so the second start and the second finish emit nothing and
    // four calls give two signals.
    inFlight.startTranslating(extrasNote);
    inFlight.startTranslating(extrasNote);
    EXPECT_TRUE(inFlight.isTranslating(extrasNote));
    inFlight.finishTranslating(extrasNote);
    inFlight.finishTranslating(extrasNote);
    EXPECT_EQ(translating.count(), 2);
}

TEST(MacExtrasInFlight, FailuresReachTheLivePageOrWaitForTheNextOne)
{
    MacExtrasInFlight inFlight;
    auto first = std::make_unique<FakeNotePage>(extrasNote);
    auto second = std::make_unique<FakeNotePage>(extrasNote);
    EXPECT_FALSE(inFlight.registerPage(first.get()));
    EXPECT_FALSE(inFlight.registerPage(second.get()));
    // Registering again moves the page to the end instead of adding it twice, and livePage()
    // answers with the latest registration. That is why first wins over second here.
    EXPECT_FALSE(inFlight.registerPage(first.get())) << "registered twice: once, at the end";
    EXPECT_EQ(inFlight.livePage(extrasNote), first.get());

    first.reset(); // gone without unregistering
    EXPECT_EQ(inFlight.livePage(extrasNote), second.get());
    inFlight.reportFailure(extrasNote, u"Couldn't write the e-mail."_s);
    EXPECT_EQ(second->topBanner, u"Couldn't write the e-mail."_s);
    EXPECT_FALSE(inFlight.unshownFailure(extrasNote)) << "shown, so nothing is kept";

    inFlight.unregisterPage(second.get());
    EXPECT_EQ(inFlight.livePage(extrasNote), nullptr);
    inFlight.reportFailure(extrasNote, u"First failure"_s);
    // One failure is kept per note, so the later text replaces the earlier one.
    inFlight.reportFailure(extrasNote, u"Second failure"_s);
    EXPECT_EQ(inFlight.unshownFailure(extrasNote), u"Second failure"_s);

    // A page of another note does not take it; the next page of this note does, and only once.
    FakeNotePage other(extrasOtherNote);
    EXPECT_FALSE(inFlight.registerPage(&other));
    FakeNotePage next(extrasNote);
    // The kept failure comes back as the return value and is cleared by being taken. The record
    // does not also call setTopBanner(), which the last check of this test relies on.
    EXPECT_EQ(inFlight.registerPage(&next), u"Second failure"_s);
    FakeNotePage later(extrasNote);
    EXPECT_FALSE(inFlight.registerPage(&later));
    EXPECT_EQ(inFlight.livePage(extrasNote), &later);
    EXPECT_FALSE(next.topBanner);
}

TEST(MacExtrasInFlight, TheSharedRecordIsOne)
{
    EXPECT_EQ(&MacExtrasInFlight::shared(), &MacExtrasInFlight::shared());
}

} // namespace
} // namespace quorvel
