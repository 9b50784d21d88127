// The linked-notes footer over a scripted page model: the tag line, opening a linked note, and removing
// a link as its owner (offscreen renders under test-output/).
#include "MacNoteFooterState.h"
#include "NoteTabsFixture.h"

#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"

#include "EventWait.h"
#include "backend/BackendError.h"

#include <QtTest/QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Runs the footer against a page model whose store, notification center and signed-in user belong
// to the fixture. Most tests start from linkedPage, which gives one note two links and puts the
// same references in both the store and the page. Some then call MacNoteFooterState directly,
// while others load the QML footer and find its rows by object name. Removals and menu changes
// finish later, so those tests call settle or waitUntil before they check the result.
class MacNoteFooter : public NoteTabsTest
{
protected:
    // The page's note linked to two others, both known to the page.
    std::shared_ptr<ChatDetailViewModel> linkedPage(QStringList tags)
    {
        JournalEntry note = fixtureNote();
        note.tags = std::move(tags);
        auto page = open(note);
        for (int n = 1; n <= 2; ++n) {
            JournalEntry other = fixtureNote();
            // The last digit of the id is n, so the ids are fixed and distinct, ending in 1 and 2.
            other.id = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-00000000000%1"_s.arg(n));
            other.title = n == 1 ? u"Launch plan"_s : u"A very long title of a linked note that will not fit in its frame at all"_s;
            store.entries.insert(other.id, other);
            others.append(other);
        }
        QList<EntryReference> references;
        QHash<QUuid, JournalEntry> known;
        for (const JournalEntry &other : std::as_const(others)) {
            EntryReference reference;
            // The reference has an id of its own, apart from both notes, so one link can be
            // followed by id in the store and on the page alike.
            reference.id = QUuid::createUuid();
            reference.sourceEntryId = note.id;
            reference.targetEntryId = other.id;
            reference.userId = fixtureOwner;
            store.references.append(reference);
            references.append(reference);
            known.insert(other.id, other);
        }
        page->links().setEntryReferences(references);
        page->links().setReferencedEntries(known);
        return page;
    }

    // In link order: index 0 is "Launch plan" and index 1 the long title, matching the footer's
    // row indexes. linkedPage appends here, so a second call in one test would link the earlier
    // notes again.
    QList<JournalEntry> others;
};

TEST_F(MacNoteFooter, tagLineAndEmptiness)
{
    const struct
    {
        QStringList tags;
        const char *line;
    } cases[] = {{{u"a"_s, u"b"_s}, "#a  #b"}, {{u"a"_s}, "#a"}, {{}, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(MacNoteFooterState::tagsLine(c.tags), QString::fromLatin1(c.line));

    auto page = open(fixtureNote());
    MacNoteFooterState footer;
    footer.setPageObject(page.get());
    EXPECT_TRUE(footer.isEmpty()) << "no tags and no links take no room";
    // A changed copy is handed back through setEntry, and the footer has to notice without a
    // second setPageObject.
    JournalEntry tagged = page->entry();
    tagged.tags = {u"plan"_s};
    page->setEntry(tagged);
    EXPECT_FALSE(footer.isEmpty());
    EXPECT_TRUE(footer.linksList().isEmpty());
}

TEST_F(MacNoteFooter, aClickPostsOpenEntryWithTheLinkedNote)
{
    auto page = linkedPage({});
    MacNoteFooterState footer;
    footer.setNotificationCenter(&notifications);
    footer.setPageObject(page.get());
    QList<EntryOpenRequest> requests;
    // The observer is in place before open runs, and the count is checked with no settle between,
    // so a post delivered later would fail the test.
    notifications.addObserver(MainWindowRequests::openEntry, nullptr, [&requests](const Notification &notification) {
        if (std::optional<EntryOpenRequest> request = EntryOpenRequest::from(notification))
            requests.append(*request);
    });
    footer.open(1);
    ASSERT_EQ(requests.size(), 1) << "posted at once";
    EXPECT_EQ(requests.first().entryId, others.at(1).id);
    EXPECT_EQ(requests.first().taskId, std::nullopt);
}

TEST_F(MacNoteFooter, onlyTheOwnerRemovesAndAFailedRemovalBringsTheLinkBack)
{
    auto page = linkedPage({u"a"_s, u"b"_s});
    MacNoteFooterState footer;
    footer.setPageObject(page.get());
    ASSERT_EQ(footer.linked().size(), 2);
    EXPECT_TRUE(footer.canRemoveLinks());

    // Armed for one call only: the first removeLink(0) fails, and the second, with the same index,
    // goes through and leaves others.at(1) as the sole link.
    store.failNextCallOf.insert(u"deleteEntryReference"_s,
                                std::make_exception_ptr(BackendError(BackendErrorKind::connectionLost, u"offline"_s)));
    footer.removeLink(0);
    settle();
    ASSERT_EQ(footer.linked().size(), 2) << "the link is back";
    EXPECT_EQ(footer.linked().first().note.id, others.first().id) << "in its former place";
    EXPECT_EQ(page->entryReferenceErrorText(), u"Couldn't remove the link. Check your connection."_s);

    footer.removeLink(0);
    settle();
    ASSERT_EQ(footer.linked().size(), 1);
    EXPECT_EQ(footer.linked().first().note.id, others.at(1).id);

    signedIn = fixtureReader;
    // The entry goes back unchanged; only the signed-in user differs, so the lost right to remove
    // comes from the user and not from the note.
    page->setEntry(page->entry());
    EXPECT_FALSE(footer.canRemoveLinks());
    // Called in spite of canRemoveLinks being false, so the refusal must lie in removeLink itself
    // and not just in a hidden menu item.
    footer.removeLink(0);
    settle();
    EXPECT_EQ(footer.linked().size(), 1) << "a reader cannot remove links";
}

// The menu of the first link is open when another device removes that link: the row now shows the second link and
// its menu is gone, so "Remove Link" never removes a link the user did not point at.
TEST_F(MacNoteFooter, aRowHandedAnotherLinkClosesTheMenuOpenedForTheFirst)
{
    auto page = linkedPage({});
    ASSERT_NE(show(page, "MacNoteFooter { objectName: \"footer\"; x: 20; y: 20; width: 420; page: notePage }", 460, 240), nullptr);
    QQuickItem *first = findVisualItem(window, u"footerLink0"_s);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(window, Qt::RightButton, {}, first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    // Gives null for an item that is missing, hidden or without width, so one check serves both
    // for waiting until the menu opens and until it closes.
    const auto removeItem = [this] {
        QQuickItem *item = findVisualItem(window, u"footerRemoveLink0"_s);
        return item && item->isVisible() && item->width() > 0 ? item : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return removeItem() != nullptr; }, 5000)) << "the menu opens";

    const EntryReference second = store.references.at(1);
    // Only the page's list shrinks, from two links to one; the store keeps both, so a later loss
    // of the second could come only from a removal.
    page->links().setEntryReferences({second});
    settle();
    ASSERT_EQ(first->property("modelData").toMap().value(u"referenceId"_s).toString(), second.id.toString(QUuid::WithoutBraces))
        << "the kept row shows the second link";
    EXPECT_TRUE(waitUntil([&] { return removeItem() == nullptr; }, 5000)) << "the menu closes with the link it was for";
    // Reached with an item only if the menu stayed open. The click then shows whether that stale
    // menu would remove the second link.
    if (QQuickItem *item = removeItem())
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    settle();
    // Looks for the id rather than a count, since the store still holds the first link too.
    EXPECT_TRUE(std::any_of(store.references.cbegin(), store.references.cend(),
                            [&](const EntryReference &reference) { return reference.id == second.id; }))
        << "the second link is kept";
    EXPECT_EQ(page->links().linkedNotes().size(), 1);
}

TEST_F(MacNoteFooter, rendersTagsAndLinks)
{
    auto page = linkedPage({u"launch"_s, u"q1"_s});
    ASSERT_NE(show(page, "MacNoteFooter { objectName: \"footer\"; x: 20; y: 20; width: 420; page: notePage }", 460, 120), nullptr);
    EXPECT_EQ(text(u"footerTags"_s), u"#launch  #q1"_s);
    QQuickItem *longLink = findVisualItem(window, u"footerLink1"_s);
    ASSERT_NE(longLink, nullptr);
    // Row 1 carries the long title, so this limit shows that the text is held within the row
    // instead of stretching it across the 420 wide footer.
    EXPECT_LE(longLink->width(), 320);
    render(u"note-footer"_s);
}

} // namespace
} // namespace quorvel::test
