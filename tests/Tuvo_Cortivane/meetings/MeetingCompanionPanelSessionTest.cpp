/*
 * Drives a companion panel state and its session through typing, attaching, link entry and
 * refusals, then checks the draft, the attachment rows and the error text that result. The tests
 * share the fixture's session, so a draft or error left by one panel state can be met by the next
 * one made over it. Notes and links can be checked right after the call, while images and
 * documents are added later and need a wait first. Refusals are timed on the fixture's clock,
 * which moves when a test advances it.
 */
#include "CompanionSessionFixture.h"
#include "EventWait.h"

#include <QtGui/QColor>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Role = CompanionAttachmentsModel::Role;
using MeetingCompanionPanelSessionTest = CompanionSessionTest;

// The panel that typed the text gets an empty initial text back, so its editor is not loaded again
// with what it already holds. A second panel state over the same session gets the whole draft.
TEST_F(MeetingCompanionPanelSessionTest, TypedNotesReachTheDraftAndAreLoadedOnceByTheNextPanel)
{
    state->setNoteText(u"   "_s);
    EXPECT_EQ(session->draft().noteText, u"   "_s) << "spaces are text: the placeholder hides";
    state->setNoteText(u"Agenda: ship the beta"_s);
    EXPECT_EQ(session->draft().noteText, u"Agenda: ship the beta"_s);
    EXPECT_EQ(state->initialNoteText(), QString()) << "the open editor is the one writing";
    EXPECT_EQ(makeState()->initialNoteText(), u"Agenda: ship the beta"_s);
}

TEST_F(MeetingCompanionPanelSessionTest, ChipsFollowTheDraftWithBadgesCountersAndRemoval)
{
    // The stored replies are queued before the adds start. One serves the image and one the first
    // document, so the third upload finds none.
    store(stored("images", 1, "jpg"));
    store(stored("documents", 2, "txt"));
    // The second document's upload is not answered: it fails.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    session->startAddingImage(picture);
    session->startAddingDocument(writeFile(u"agenda.txt"_s, "Ship the beta on Friday."));
    session->startAddingDocument(writeFile(u"scan.pdf"_s, "%PDF-1.4 no text"));
    state->submitLink(u"  https://example.com/plan?q=1  "_s);
    // One image, two documents and one link make four rows. The checks below go by row number, so
    // they must all have landed first.
    waitForSettled(4);

    // A link uploads nothing, so its state is empty rather than "uploaded".
    const std::pair<const char *, const char *> kinds[] = {{"image", "uploaded"}, {"document", "uploaded"},
                                                           {"document", "failed"}, {"link", ""}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cell(row, Role::kindRole).toString(), QString::fromLatin1(kinds[row].first)) << row;
        EXPECT_EQ(cell(row, Role::stateRole).toString(), QString::fromLatin1(kinds[row].second)) << row;
    }
    EXPECT_TRUE(cell(0, Role::hasPictureRole).toBool());
    EXPECT_EQ(cell(0, Role::imageRole).value<QImage>().height(), 104) << "a thumbnail, not the stored picture";
    EXPECT_EQ(cell(1, Role::labelRole).toString(), u"agenda.txt"_s);
    EXPECT_TRUE(cell(1, Role::readableRole).toBool());
    EXPECT_FALSE(cell(2, Role::readableRole).toBool());
    EXPECT_EQ(cell(2, Role::helpRole).toString(),
              u"scan.pdf — no readable text (likely a scan); it will attach but can't feed the summary"_s);
    EXPECT_EQ(cell(3, Role::labelRole).toString(), u"example.com"_s) << "a link without a title shows its host";
    EXPECT_EQ(cell(3, Role::helpRole).toString(), u"https://example.com/plan?q=1"_s);
    // The counters go by what is attached, not by what was uploaded: the failed scan.pdf still
    // counts, which gives File 2/3.
    EXPECT_EQ(state->imageCounter(), u"Image 1/5"_s);
    EXPECT_EQ(state->fileCounter(), u"File 2/3"_s);
    EXPECT_EQ(state->linkCounter(), u"Link 1/3"_s);

    // Typing changes the draft on every key: the rows stay as they are.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    // The spies are made after the rows have settled, so adding those rows is not counted. Counts
    // cannot be negative, so a zero sum means that no reset, insert or change took place.
    QSignalSpy inserts(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model(), &QAbstractItemModel::dataChanged);
    state->setNoteText(u"a"_s);
    state->setNoteText(u"ab"_s);
    EXPECT_EQ(resets.count() + inserts.count() + changes.count(), 0);

    QSignalSpy removals(&model(), &QAbstractItemModel::rowsRemoved);
    model().remove(cell(1, Role::idRole).toString());
    // Removing agenda.txt moves scan.pdf from row 2 to row 1 and the link from row 3 to row 2, so
    // the id read here is the link's.
    model().remove(cell(2, Role::idRole).toString()); // the link, now second-to-last
    ASSERT_TRUE(test::waitUntil([&] { return model().rowCount() == 2; }));
    EXPECT_EQ(removals.count(), 2);
    EXPECT_EQ(cell(0, Role::kindRole).toString(), u"image"_s);
    EXPECT_EQ(cell(1, Role::labelRole).toString(), u"scan.pdf"_s);
    EXPECT_TRUE(session->draft().links.isEmpty());
    EXPECT_EQ(state->fileCounter(), u"File 1/3"_s);
}

TEST_F(MeetingCompanionPanelSessionTest, TheLinkRowTakesAWebAddressFromTheClipboardAndAddsTrimmedLinks)
{
    struct Case
    {
        QString clipboard;
        QString field;
    };
    // A web address is trimmed but keeps its letter case, and an upper-case scheme is accepted.
    // Other text, or an empty clipboard, leaves what was already typed in the field.
    const Case cases[] = {
        {u"  HTTPS://Example.com/Case  "_s, u"HTTPS://Example.com/Case"_s},
        {u"http://x.test"_s, u"http://x.test"_s},
        {u"ordinary words"_s, u"typed before"_s},
        {QString(), u"typed before"_s},
    };
    QStringList offered;
    QObject::connect(state.get(), &MeetingCompanionPanelState::linkFieldOffered,
                     [&offered](const QString &current, const QString &text) { offered = {current, text}; });
    for (const Case &c : cases) {
        clipboard = c.clipboard;
        // Cleared for each case because the last two expect the same pair: without this, a signal
        // that failed to come would pass on the old values.
        offered.clear();
        state->offerLinkField(u"typed before"_s);
        EXPECT_EQ(offered, (QStringList{u"typed before"_s, c.field})) << c.clipboard.toStdString();
    }

    state->submitLink(u"   "_s);
    EXPECT_TRUE(session->draft().links.isEmpty()) << "a blank field adds nothing";
    EXPECT_EQ(state->lastActionError(), QString());
    state->submitLink(u"https://example.com"_s);
    state->submitLink(u"https://example.com"_s);
    EXPECT_EQ(session->draft().links.size(), 1) << "the same link twice";
    // A well-formed address is not enough: the mailto scheme is refused with the same text as a
    // malformed link.
    state->submitLink(u"mailto:ada@example.com"_s);
    EXPECT_EQ(state->lastActionError(), u"That doesn't look like a web link."_s);
}

TEST_F(MeetingCompanionPanelSessionTest, EachRefusalShowsFourSecondsFromItsOwnAppearance)
{
    // The first refusal appears at 0 s and would end at 4 s. The second appears at 3 s and so ends
    // at 7 s. The advances below read the text at 4.5 s, past the first end, then at 6.9 s, just
    // before the second, and at 7.1 s, just after it.
    state->submitLink(u"ftp://old.example"_s);
    EXPECT_EQ(state->lastActionError(), u"That doesn't look like a web link."_s);
    clock.advance(3s);
    session->startAddingImage(QImage());
    waitForError(u"Couldn't read that image."_s);

    clock.advance(1500ms);
    EXPECT_EQ(state->lastActionError(), u"Couldn't read that image."_s) << "the first wait does not clear the newer text";
    clock.advance(2400ms);
    EXPECT_EQ(state->lastActionError(), u"Couldn't read that image."_s);
    clock.advance(200ms);
    EXPECT_EQ(state->lastActionError(), QString());
    EXPECT_FALSE(session->lastActionError());
}

TEST_F(MeetingCompanionPanelSessionTest, CollapsingTakesTheRefusalOnShowWithThePanel)
{
    state->submitLink(u"not a link"_s);
    ASSERT_TRUE(session->lastActionError());
    // The refusal is kept in the session, which outlives the panel state. Destroying the state has
    // to clear it, or the next panel would open with an old error.
    state.reset();
    EXPECT_FALSE(session->lastActionError());

    // The next panel's refusal goes after its own 4 s.
    state = makeState();
    state->submitLink(u"still not a link"_s);
    clock.advance(4s);
    EXPECT_FALSE(session->lastActionError());
}

TEST_F(MeetingCompanionPanelSessionTest, PickedImagesSkipUnreadableFilesAndRefuseDamagedOnes)
{
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(u"gone.png"_s));
    // This file exists but its bytes do not decode as a picture, unlike the missing path, which is
    // never written.
    const QUrl damaged = writeFile(u"damaged.png"_s, "not a picture");
    QSignalSpy errors(session.get(), &MeetingCompanionSession::lastActionErrorChanged);
    // Adds land in order: once the damaged file's refusal shows, the missing one was passed over.
    state->addPickedImages({missing, QUrl(u"https://example.com/a.png"_s), damaged});
    waitForError(u"Couldn't read that image."_s);
    // The single change is the damaged file's refusal. Neither the missing file nor the remote
    // address raised one of its own.
    EXPECT_EQ(errors.count(), 1) << "an unreadable file says nothing";
    EXPECT_TRUE(session->draft().images.isEmpty());
}

} // namespace
} // namespace quorvel::test
