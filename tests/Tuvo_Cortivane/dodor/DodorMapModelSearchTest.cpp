/*
 * Drives the map model through typing, selecting, copying, opening and asking, with stubbed
 * services and a clock that moves only when told. A search takes three steps: set the query,
 * report the change, then let the pause run out, after which hits or local matches appear as
 * results. Toggled notes form the selection, from which copying fetches full notes for the
 * clipboard and asking posts their ids. Where a test holds replies back, it first ends the model
 * or changes the account and then answers, to show that late replies leave no trace.
 */
#include "DodorMapModelFixture.h"

#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"
#include "notes/sharing/NoteMarkdownExport.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace dodor_model_search {

// The defaults are chosen to be told apart in a hit: the raw text differs from the summary, and
// the summary carries Markdown marks that a snippet must not show.
JournalEntry foundNote(const QString &id, const QString &project, const QString &title)
{
    JournalEntry entry;
    entry.id = QUuid(id);
    entry.projectId = QUuid(project);
    entry.title = title;
    entry.rawContent = QStringLiteral("Raw text of ") + title;
    entry.liveSummary = QStringLiteral("## **Live** summary");
    entry.sourceType = EntrySourceType::meeting;
    entry.timestamp = QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC);
    return entry;
}

// Keeps the order of the nodes, so comparisons check the ranking as well as the content.
QStringList resultIds(const QList<DodorMapNode> &nodes)
{
    QStringList ids;
    for (const DodorMapNode &node : nodes)
        ids.append(node.id);
    return ids;
}

struct PostedRequests
{
    // In the order posted, across all the observed names.
    QList<Notification> posted;

    // The observers store this, so the object must stay where it was made while the centre can
    // still post.
    explicit PostedRequests(NotificationCenter &centre)
    {
        for (const QString &name : {MainWindowRequests::openEntry, MainWindowRequests::openProject,
                                    MainWindowRequests::openAskWithEntries})
            centre.addObserver(name, nullptr, [this](const Notification &n) { posted.append(n); });
    }
};

TEST(DodorMapModelSearch, TypingInsideThePauseSendsOneRequest)
{
    DodorMapModelFixture f;
    f.loadAll();
    const QString hitId = dodorId('8', 1);
    f.search.answer = QList<JournalEntry>{foundNote(hitId, f.ids.p1, QStringLiteral("found it"))};

    f.model->setSearchQuery(QStringLiteral("t"));
    f.model->searchQueryChanged();
    // The first change came at 0 ms and would fire at 300 ms. The second, at 200 ms, restarts the
    // pause, so the request is due at 500 ms.
    f.clock.advance(200ms);
    f.model->setSearchQuery(QStringLiteral(" tr "));
    f.model->searchQueryChanged();
    f.clock.advance(299ms);
    // At 499 ms nothing has been sent, yet the model already counts as searching, since the
    // waiting time is part of it.
    EXPECT_TRUE(f.search.calls.isEmpty());
    EXPECT_TRUE(f.model->isSearching());
    f.clock.advance(1ms);
    ASSERT_EQ(f.search.calls.size(), 1);
    // The blanks around the typed text are cut off before it is sent: " tr " is asked as "tr".
    EXPECT_EQ(f.search.calls.first(), std::make_tuple(QStringLiteral("tr"), 30));
    EXPECT_FALSE(f.model->isSearching());

    ASSERT_EQ(f.model->searchHits().size(), 1);
    // The hit is a display form of the note: the title gets a capital first letter, and the
    // snippet comes from the live summary, not the raw text, with heading and bold marks removed.
    const SearchHitDocument &hit = f.model->searchHits().first();
    EXPECT_EQ(hit.id, hitId);
    EXPECT_EQ(hit.title, QStringLiteral("Found it"));
    EXPECT_EQ(hit.snippet, QStringLiteral("Live summary"));
    EXPECT_EQ(hit.sourceType, QStringLiteral("meeting"));
    EXPECT_EQ(hit.projectId, f.ids.p1);
    EXPECT_FALSE(hit.themeId);
    EXPECT_EQ(resultIds(f.model->searchResults()), QStringList{hitId});

    // Blanks only end the search like an empty query.
    f.model->setSearchQuery(QStringLiteral("  \t "));
    f.model->searchQueryChanged();
    // Takes effect at once, without waiting for the pause, and drops the earlier hits with it.
    EXPECT_FALSE(f.model->isSearchActive());
    EXPECT_TRUE(f.model->searchHits().isEmpty());
    EXPECT_TRUE(f.model->searchResults().isEmpty());
    // Far longer than the pause, so a request still scheduled for the blank query would show up in
    // the count.
    f.clock.advance(1s);
    EXPECT_EQ(f.search.calls.size(), 1);
}

TEST(DodorMapModelSearch, LocalMatchWhenTheSearchFindsNothing)
{
    DodorMapModelFixture f;
    f.loadAll();
    struct LocalCase
    {
        QString query;
        QStringList expected;
    };
    // The search service has no hits to give in these cases, so the expected ids come from
    // matching the loaded notes themselves.
    const QList<LocalCase> cases = {
        {QStringLiteral("STRASSE"), {f.ids.n1}},            // full case folding
        {QStringLiteral("about"), {f.ids.n1, f.ids.n2, f.ids.n3, f.ids.u1}}, // in every snippet, by id
        {QStringLiteral("\n"), {}},                          // active, but an empty needle matches nothing
        {QStringLiteral("zebra"), {}},
    };
    // One model serves all cases in turn, so every round also replaces the results of the round
    // before, and the call count adds up to the end.
    for (const LocalCase &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        f.model->setSearchQuery(c.query);
        f.model->searchQueryChanged();
        f.clock.advance(300ms);
        EXPECT_TRUE(f.model->isSearchActive());
        EXPECT_EQ(resultIds(f.model->searchResults()), c.expected);
    }
    // Four queries but three calls. The line break keeps the search active, unlike the spaces and
    // tab in the test above, but leaves nothing to send once trimmed.
    EXPECT_EQ(f.search.calls.size(), 3) << "a line break alone ends the search without a request";
}

TEST(DodorMapModelSearch, SearchingDropsTheCentreAndEmptyingKeepsAFoundNote)
{
    DodorMapModelFixture f;
    f.loadAll();
    f.model->centerOn(f.ids.n1, false);
    f.model->setSearchQuery(QStringLiteral("x"));
    f.model->searchQueryChanged();
    // The centre goes as soon as the change is reported; the pause has not run yet.
    EXPECT_FALSE(f.model->centerId());
    EXPECT_TRUE(f.model->trail().isEmpty());

    const QString hitId = dodorId('8', 2);
    // Set before the pause ends, because the answer is read when the request goes out.
    f.search.answer = QList<JournalEntry>{foundNote(hitId, f.ids.p2, QStringLiteral("only found"))};
    f.clock.advance(300ms);
    // The note is not part of the loaded network. It can be centred only because it is among the
    // hits.
    ASSERT_TRUE(f.model->canCenter(hitId));
    f.model->centerOn(hitId, false);
    // Centring ends the search, and the hits go with it. The found note has to be kept as an entry
    // card, or the new centre would have nothing to show.
    EXPECT_FALSE(f.model->isSearchActive());
    EXPECT_EQ(f.model->centerId(), hitId);
    EXPECT_TRUE(f.model->entryCards().contains(hitId));
}

TEST(DodorMapModelSearch, SelectionFollowsToggles)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapViewModel &m = *f.model;
    m.toggleDocument(f.ids.p1);
    // A project is not a document, so toggling its id changes nothing.
    EXPECT_TRUE(m.selectedDocumentIds().isEmpty());

    m.toggleDocument(f.ids.n1);
    m.toggleDocument(f.ids.n1);
    EXPECT_TRUE(m.selectedDocumentIds().isEmpty());
    // Toggling twice undoes the selection and also releases the node that the first toggle had
    // made the selected one.
    EXPECT_FALSE(m.selectedNodeId());

    m.toggleDocument(f.ids.n1);
    m.toggleDocument(f.ids.n3);
    // The first toggled note becomes the selected node and a second one does not take its place.
    // Once the first is removed, the selected node moves on to the note that is left.
    EXPECT_EQ(m.selectedNodeId(), f.ids.n1);
    m.toggleDocument(f.ids.n1);
    EXPECT_EQ(m.selectedNodeId(), f.ids.n3);

    // A selected project stays when the last note goes.
    m.setSelectedNodeId(f.ids.p2);
    m.toggleDocument(f.ids.n3);
    EXPECT_EQ(m.selectedNodeId(), f.ids.p2);

    // A rebuild prunes ids that no longer name a document.
    m.toggleDocument(f.ids.n2);
    // The filter rebuilds the network without n2, so its id has to leave the selection. Otherwise
    // a later copy or question would include a note that is no longer on the map.
    m.setFilter(DocumentFilter{EntrySourceType::voice, std::nullopt});
    EXPECT_TRUE(m.selectedDocumentIds().isEmpty());
    EXPECT_FALSE(m.selectedNodeId());
}

TEST(DodorMapModelSearch, CopiesTheSelectedNotesAsMarkdown)
{
    struct CopyCase
    {
        const char *name;
        int selected;
        int returned; // -1: the fetch fails
        QString message;
    };
    // With 3 selected and 2 returned the message names both numbers; when they are equal it names
    // one, and 1 takes the singular.
    const QList<CopyCase> cases = {
        {"two of three", 3, 2, QStringLiteral("Copied 2 of 3 notes")},
        {"one of one", 1, 1, QStringLiteral("Copied 1 note")},
        {"two of two", 2, 2, QStringLiteral("Copied 2 notes")},
        {"none came back", 2, 0, DodorMapViewModel::copyEmptyText},
        {"fetch failed", 2, -1, DodorMapViewModel::copyFailedText},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        DodorMapModelFixture f;
        f.loadAll();
        QClipboard *clipboard = QGuiApplication::clipboard();
        // A known text, so the cases without a result can prove that the clipboard was left alone.
        clipboard->setText(QStringLiteral("before"));
        // Lists the fixture's notes by date. The selection is a prefix of this list, and so is the
        // answer: selected 3 and returned 2 means that n3 did not come back.
        const QStringList newestFirst = {f.ids.n1, f.ids.n2, f.ids.n3};
        for (const QString &id : newestFirst.mid(0, c.selected))
            f.model->toggleDocument(id);
        QList<JournalEntry> notes;
        for (int i = 0; i < c.returned; ++i)
            notes.append(foundNote(newestFirst.at(i), f.ids.p1, QStringLiteral("Note %1").arg(i)));
        // No value stands for a failed fetch, an empty list for a fetch that found nothing. The
        // two lead to different messages.
        f.entries.answer = c.returned < 0 ? std::nullopt : std::optional(notes);

        runTask(f.model->copySelectedNotes());
        ASSERT_EQ(f.entries.calls.size(), 1);
        QList<QUuid> asked;
        for (const QString &id : newestFirst.mid(0, c.selected))
            asked.append(QUuid(id));
        // The ids are asked for newest first, in one call for the whole selection.
        EXPECT_EQ(std::get<0>(f.entries.calls.first()), asked);
        EXPECT_EQ(f.model->statusMessage(), c.message);
        if (c.returned > 0) {
            QStringList blocks;
            for (const JournalEntry &note : notes)
                blocks.append(noteMarkdownExport(note));
            // The notes are joined in the order of the reply with a Markdown rule between them, so
            // a single note has no rule at all.
            EXPECT_EQ(clipboard->text(), blocks.join(QStringLiteral("\n\n---\n\n")));
        } else {
            EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
        }
    }
}

TEST(DodorMapModelSearch, CopyFindsNothingToAskWithoutUuids)
{
    DodorMapModelFixture f;
    f.loadAll();
    runTask(f.model->copySelectedNotes());
    // Nothing is selected, so the copy ends before the fetch and leaves no message either.
    EXPECT_TRUE(f.entries.calls.isEmpty());
    EXPECT_FALSE(f.model->statusMessage());
}

TEST(DodorMapModelSearch, OpensNotesAndProjects)
{
    DodorMapModelFixture f;
    f.loadAll();
    PostedRequests requests(f.centre);

    f.model->open(f.ids.t1);
    f.model->open(QStringLiteral("unfiled"));
    f.model->open(QStringLiteral("dodor-unsorted:unfiled"));
    f.model->open(f.ids.p2);
    f.model->open(f.ids.n3);
    // Five calls, three posts. A theme opens the project it belongs to, here p1, while the unfiled
    // group and its unsorted part have no project to open and post nothing.
    ASSERT_EQ(requests.posted.size(), 3);
    EXPECT_EQ(requests.posted.at(0).name, MainWindowRequests::openProject);
    EXPECT_EQ(MainWindowRequests::payload(requests.posted.at(0)).value<QUuid>(), QUuid(f.ids.p1));
    EXPECT_EQ(MainWindowRequests::payload(requests.posted.at(1)).value<QUuid>(), QUuid(f.ids.p2));
    EXPECT_EQ(requests.posted.at(2).name, MainWindowRequests::openEntry);
    EXPECT_EQ(EntryOpenRequest::from(requests.posted.at(2)), (EntryOpenRequest{QUuid(f.ids.n3), std::nullopt}));

    QStringList opened;
    // A host that sets this callback gets the note id itself, in place of the posted request; the
    // count therefore stays at 3.
    f.model->onOpenDocument = [&](QString id) { opened.append(id); };
    f.model->open(f.ids.n1);
    EXPECT_EQ(opened, QStringList{f.ids.n1});
    EXPECT_EQ(requests.posted.size(), 3);
}

TEST(DodorMapModelSearch, AskPostsTheSelectionNewestFirst)
{
    DodorMapModelFixture f;
    f.loadAll();
    PostedRequests requests(f.centre);
    f.model->askAboutSelection();
    // An empty selection posts nothing at all, rather than a request with an empty list.
    EXPECT_TRUE(requests.posted.isEmpty());

    f.model->toggleDocument(f.ids.n3);
    f.model->toggleDocument(f.ids.u1);
    f.model->toggleDocument(f.ids.n1);
    f.model->askAboutSelection();
    ASSERT_EQ(requests.posted.size(), 1);
    EXPECT_EQ(requests.posted.first().name, MainWindowRequests::openAskWithEntries);
    // Toggled as n3, u1, n1 but sent as n1, n3, u1: the order comes from the notes' dates, not
    // from the clicks.
    EXPECT_EQ(MainWindowRequests::payload(requests.posted.first()).value<QList<QUuid>>(),
              (QList<QUuid>{QUuid(f.ids.n1), QUuid(f.ids.n3), QUuid(f.ids.u1)}));
}

TEST(DodorMapModelSearch, SearchAndCopyOutliveTheModel)
{
    DodorMapModelFixture f;
    f.loadAll();
    // Set only after loading, so that just the search and the copy below are left waiting.
    f.search.hold = true;
    f.entries.hold = true;
    f.model->setSearchQuery(QStringLiteral("plans"));
    f.model->searchQueryChanged();
    f.clock.advance(300ms);
    ASSERT_EQ(f.search.held.size(), 1);
    f.model->toggleDocument(f.ids.n1);
    QCoro::Task<> copying = f.model->copySelectedNotes();
    ASSERT_EQ(f.entries.held.size(), 1);
    // Written after the copy began and before its reply, so a late write by the copy would replace
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    // The model ends while both requests are open. Each continuation has to find that out when its
    // reply comes, before it uses any member.
    f.model.reset();
    f.search.held.first()->answer({foundNote(dodorId('8', 1), f.ids.p1, QStringLiteral("late"))});
    f.entries.held.first()->answer({foundNote(f.ids.n1, f.ids.p1, QStringLiteral("late"))});
    runTask(std::move(copying));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(DodorMapModelSearch, RepliesForTheFormerAccountAreDropped)
{
    DodorMapModelFixture f;
    const QString far = dodorId('7', 1);
    // The far note is not among the loaded ones, so centring on the near end has to ask for its
    // card. This gives the test a third kind of reply to hold.
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, far, 0.9, f.ids.p1, f.ids.p1)};
    f.loadAll();
    f.cards.hold = true;
    f.entries.hold = true;
    f.search.hold = true;
    f.model->centerOn(f.ids.n1, false);
    ASSERT_EQ(f.cards.held.size(), 1);
    f.model->toggleDocument(f.ids.n1);
    QCoro::Task<> copying = f.model->copySelectedNotes();
    f.model->setSearchQuery(QStringLiteral("plans"));
    f.model->searchQueryChanged();
    f.clock.advance(300ms);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    // From here on the three open requests belong to the former account. Their replies hold real
    // content, so accepting any of them would show in the checks below.
    f.model->signedInUserChanged(QUuid(dodorId('9', 2)));
    f.cards.held.first()->answer({dodorCard(far, f.ids.p1)});
    f.entries.held.first()->answer({foundNote(f.ids.n1, f.ids.p1, QStringLiteral("former"))});
    f.search.held.first()->answer({foundNote(dodorId('8', 1), f.ids.p1, QStringLiteral("former"))});
    runTask(std::move(copying));
    EXPECT_TRUE(f.model->entryCards().isEmpty());
    EXPECT_FALSE(f.model->statusMessage());
    EXPECT_TRUE(f.model->searchHits().isEmpty());
    // The dropped reply must not leave the search running for ever: the flag is down although its
    // answer was never used.
    EXPECT_FALSE(f.model->isSearching());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

} // namespace dodor_model_search
