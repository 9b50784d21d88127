/*
 * Drives the board view model against a scripted backend and checks the boards, selection, errors,
 * status texts and map revision it publishes. Replies are scripted before a load starts, and a
 * request keeps the reply that was set when it reached the backend. Most loads run to their end
 * through runTask; where replies are held, a TaskOutcome tracks the load so that the test can look
 * at the model in between and release the replies itself. Recorded requests show what was asked
 * for, and LogCapture what a failure wrote.
 */
#include "LogCapture.h"
#include "NoteRowFixtures.h"
#include "BoardFixtures.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace board_view_model {

using namespace board_fixtures;
using Json = nlohmann::ordered_json;
using BoardViewModelTest = BoardModelTest;

// The first load publishes both boards, picks a card and opens its board with no further call. In
// this run the map revision stays 0 after loadHome(false), rises to 1 with loadHome(true) and
// stays there after another loadHome(false).
TEST_F(BoardViewModelTest, HomeAndAreasLeaveTogetherAndOnlyTheFirstLoadSelects)
{
    Json held = homeJson(2);
    ScriptedReply heldHome = ScriptedReply::json(200, held);
    heldHome.hold = true;
    ScriptedReply heldAreas = ScriptedReply::json(200, areasJson(7));
    heldAreas.hold = true;
    homeReply = heldHome;
    areasReply = heldAreas;

    auto outcome = std::make_shared<TaskOutcome>();
    // Tracked and not run to its end, because the load cannot finish before the test releases the
    // replies. The loading flag has to be up as soon as the call returns.
    QCoro::Task<> running = trackOutcome(model.loadHome(false), outcome);
    EXPECT_TRUE(model.isLoadingHome());
    // Both requests are at the backend before either answers.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 2; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));

    EXPECT_FALSE(model.isLoadingHome());
    EXPECT_EQ(model.homeBoard()->totals.noteCount, 9);
    EXPECT_EQ(model.areas()->themeCount, 7);
    EXPECT_EQ(model.mapRevision(), 0);
    // The unfiled notes are the most overdue card.
    ASSERT_TRUE(model.selection());
    // A project scope without an id stands for the unfiled notes; that is a selection of its own,
    // not the same as having none.
    EXPECT_EQ(*model.selection(), BoardScope::project(std::nullopt));
    EXPECT_EQ(model.selectionTitle(), u"Unfiled"_s);
    EXPECT_EQ(model.selectionTint(), Color::systemGray());
    ASSERT_TRUE(waitUntil([&] { return sent(project) == 1 && model.board(); }));
    // The unfiled scope is expressed by leaving p_project_id out of the body.
    EXPECT_EQ(backend.requestsTo("POST", project).last().json(),
              Json::parse(R"({"p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));

    homeReply = ScriptedReply::json(200, homeJson(0));
    areasReply = ScriptedReply::json(200, areasJson(7));
    // Cleared first, since a load that selected again could not be noticed with the old selection
    // still in place.
    model.setSelection(std::nullopt);
    runTask(model.loadHome(true));
    EXPECT_EQ(model.mapRevision(), 1);
    EXPECT_FALSE(model.selection()) << "later loads never select";
    runTask(model.loadHome(false));
    EXPECT_EQ(model.mapRevision(), 1);
}

// The two answers are not taken as a pair. Home is stored even when areas fail, while areas are
// stored only if home succeeded; either failure sets homeError, and the revision rises only when
// both arrive.
TEST_F(BoardViewModelTest, FailedHomeOrAreasKeepTheOldBoardsAndSelectNothing)
{
    LogCapture log;
    areasReply = ScriptedReply::nginxUnavailable();
    runTask(model.loadHome(true));
    EXPECT_EQ(model.homeBoard()->totals.noteCount, 9) << "the home board is new";
    EXPECT_FALSE(model.areas());
    ASSERT_TRUE(model.homeError());
    EXPECT_FALSE(model.homeError()->isEmpty());
    EXPECT_EQ(model.mapRevision(), 0);
    EXPECT_FALSE(model.selection()) << "a failed first load selects nothing";
    EXPECT_FALSE(model.isLoadingHome());
    EXPECT_TRUE(log.contains(u"[MacBoardVM] loadHome failed: "_s));

    areasReply = ScriptedReply::json(200, areasJson(4));
    homeReply = ScriptedReply::json(200, homeJson(2, 11));
    runTask(model.loadHome(true));
    EXPECT_FALSE(model.homeError());
    EXPECT_EQ(model.mapRevision(), 1);

    // Home fails: the areas request still went out, its reply is dropped.
    backend.clearRequests();
    // A count of 99 themes would give away a used areas reply; 4 themes and 11 notes are left from
    // the load before.
    homeReply = ScriptedReply::nginxUnavailable();
    areasReply = ScriptedReply::json(200, areasJson(99));
    runTask(model.loadHome(true));
    EXPECT_EQ(sent(areas), 1);
    EXPECT_EQ(model.areas()->themeCount, 4);
    EXPECT_EQ(model.homeBoard()->totals.noteCount, 11);
    EXPECT_TRUE(model.homeError());
    EXPECT_EQ(model.mapRevision(), 1);
    EXPECT_FALSE(model.boardError()) << "a home load leaves the board's error alone";
}

// Loads may overlap, and the order of starting decides, not the order of answering. The older load
// would bring 9 notes and 7 themes, the newer one 11 and 4, so a late overwrite shows in either
// number.
TEST_F(BoardViewModelTest, TheNewestHomeLoadWinsWhenAnswersArriveInReverseOrder)
{
    homeReply = ScriptedReply::heldUntilReleased(ScriptedReply::json(200, homeJson(2)));
    areasReply = ScriptedReply::heldUntilReleased(ScriptedReply::json(200, areasJson(7)));
    auto older = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(model.loadHome(true), older);
    // Both older requests must be at the backend before the replies are replaced below; otherwise
    // the older load could be answered with the newer numbers.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 2; }));

    homeReply = ScriptedReply::json(200, homeJson(2, 11));
    areasReply = ScriptedReply::json(200, areasJson(4));
    runTask(model.loadHome(true));
    EXPECT_EQ(model.homeBoard()->totals.noteCount, 11);
    EXPECT_EQ(model.areas()->themeCount, 4);

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return older->done; }));
    EXPECT_EQ(model.homeBoard()->totals.noteCount, 11) << "the older answers are dropped";
    EXPECT_EQ(model.areas()->themeCount, 4);
    EXPECT_FALSE(model.isLoadingHome());
}

// The user gets a fixed sentence for each kind of load, while the server's own code goes to the
// log. Home and board keep separate errors, so both paths are tried.
TEST_F(BoardViewModelTest, AServerErrorShowsTheSentenceAndLogsTheServersText)
{
    LogCapture log;
    const Json missing = {{"code", "PGRST202"},
                          {"message", "Could not find the function public.fetch_home_board(p_user_id)"}};
    homeReply = ScriptedReply::json(404, missing);
    runTask(model.loadHome(true));
    EXPECT_EQ(model.homeError(), BoardViewModel::homeFailedText);
    EXPECT_TRUE(log.contains(u"[MacBoardVM] loadHome failed: "_s));
    EXPECT_TRUE(log.contains(u"PGRST202"_s)) << "the detail is in the log";

    homeReply = ScriptedReply::json(200, homeJson(2));
    runTask(model.loadHome(true));
    projectHandler = [missing](const RecordedRequest &) { return ScriptedReply::json(404, missing); };
    model.setSelection(BoardScope::project(QString::fromLatin1(roofId)));
    ASSERT_TRUE(waitUntil([&] { return model.boardError().has_value(); }));
    EXPECT_EQ(model.boardError(), BoardViewModel::boardFailedText);
    EXPECT_TRUE(log.contains(u"[MacBoardVM] loadBoard failed: "_s));
}

// A late answer must not replace the board opened since. Holding the roof reply while the garden
// one is immediate gives exactly that order.
TEST_F(BoardViewModelTest, AReplyForABoardTheUserLeftIsDropped)
{
    projectHandler = [](const RecordedRequest &request) {
        // value() falls back to an empty string when the body has no p_project_id, so a request
        // for the unfiled notes counts as not roof and is not held.
        const bool roof = request.json().value("p_project_id", std::string()) == roofId;
        ScriptedReply reply = ScriptedReply::json(200, boardJson(roof ? "Roof board" : "Garden board"));
        reply.hold = roof;
        return reply;
    };
    model.setSelection(BoardScope::project(QString::fromLatin1(roofId)));
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    openBoard(BoardScope::project(QString::fromLatin1(gardenId)));
    EXPECT_EQ(model.board()->project.name, u"Garden board"_s);

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoadingBoard() && backend.heldReplyCount() == 0; }));
    // An empty held list only says that the backend let go of the reply; another turn of the event
    // loop lets it reach the model before the name is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.board()->project.name, u"Garden board"_s);

    // The same scope again changes nothing and asks for nothing.
    model.focusOn(QString::fromLatin1(noteA));
    const qsizetype asked = sent(project);
    model.setSelection(BoardScope::project(QString::fromLatin1(gardenId)));
    EXPECT_EQ(sent(project), asked);
    EXPECT_EQ(model.focusedEntryId(), QString::fromLatin1(noteA));
    // None keeps the board and the focus.
    model.setSelection(std::nullopt);
    EXPECT_TRUE(model.board());
    EXPECT_EQ(model.focusedEntryId(), QString::fromLatin1(noteA));
}

// A project id must be a UUID before anything is sent, while an area id such as area-home goes out
// as it is. The refusal is logged but sets no boardError and leaves no loading flag up.
TEST_F(BoardViewModelTest, AProjectIdThatIsNotAUuidAsksForNothing)
{
    LogCapture log;
    model.setSelection(BoardScope::project(u"Unfiled"_s));
    runTask(model.loadBoard(BoardScope::project(u"Unfiled"_s), true));
    EXPECT_EQ(sent(project), 0);
    EXPECT_FALSE(model.board());
    EXPECT_FALSE(model.boardError());
    EXPECT_FALSE(model.isLoadingBoard());
    EXPECT_TRUE(log.contains(u"[MacBoardVM] loadBoard failed: not a project id"_s));

    // An area is asked for by its id.
    openBoard(BoardScope::area(u"area-home"_s));
    EXPECT_EQ(backend.requestsTo("POST", area).last().json(),
              Json::parse(R"({"p_area_id":"area-home","p_user_id":"2B5A1C9E-0000-4000-8000-0000000000CD"})"));
    EXPECT_EQ(model.selectionTitle(), u"Area"_s) << "no areas loaded yet";
    EXPECT_FALSE(model.selectedArea());
    // Although this is the first home load, the existing selection is kept; its title and tint
    // change because the area can now be looked up.
    runTask(model.loadHome(false));
    EXPECT_EQ(model.selectionTitle(), u"Home life"_s);
    EXPECT_EQ(model.selectionTint(), Color::brandPink());

    // A failed board load keeps the board it had.
    areaReply = ScriptedReply::nginxUnavailable();
    // The area's board was loaded above, so the failing reload has something to keep.
    runTask(model.loadBoard(BoardScope::area(u"area-home"_s), true));
    EXPECT_TRUE(model.boardError());
    EXPECT_EQ(model.board()->project.name, u"Area board"_s);
    EXPECT_FALSE(model.homeError());
}

// The same roof selection reads Board before the home load and Roof after it. No selection gives
// Dodor, a selection without a card gives Board in pink, and a card gives its own name and, if it
// has one, its colour.
TEST_F(BoardViewModelTest, TitleAndTintFollowTheHomeBoard)
{
    EXPECT_EQ(model.selectionTitle(), u"Dodor"_s);
    model.setSelection(BoardScope::project(QString::fromLatin1(roofId)));
    EXPECT_EQ(model.selectionTitle(), u"Board"_s);
    EXPECT_EQ(model.selectionTint(), Color::brandPink());
    homeReply = ScriptedReply::json(200, homeJson(0));
    runTask(model.loadHome(false));
    EXPECT_EQ(model.selectionTitle(), u"Roof"_s);
    EXPECT_EQ(model.selectionTint(), Color::fromHex(u"#50C878"));
    model.setSelection(BoardScope::project(QString::fromLatin1(gardenId)));
    EXPECT_EQ(model.selectionTint(), Color::brandPink()) << "no colour";
    // Without unfiled notes the unfiled selection has no card.
    model.setSelection(BoardScope::project(std::nullopt));
    EXPECT_EQ(model.selectionTitle(), u"Board"_s);
    EXPECT_EQ(model.selectionTint(), Color::brandPink());
}

// One model serves all cases, so a lens cached at the first read would fail the later ones. Stored
// text is matched exactly: tree is found, while Tree, an unknown word and a missing key fall back
// to galaxy.
TEST_F(BoardViewModelTest, TheLensIsReadFromThePreferencesEveryTime)
{
    const struct
    {
        const char *stored;
        MacBoardLens lens;
    } cases[] = {{nullptr, MacBoardLens::galaxy}, {"tree", MacBoardLens::tree}, {"focus", MacBoardLens::focus},
                 {"Tree", MacBoardLens::galaxy}, {"map", MacBoardLens::galaxy}};
    for (const auto &c : cases) {
        if (c.stored)
            standard.setString(BoardViewModel::lensKey, QString::fromLatin1(c.stored));
        else
            standard.remove(BoardViewModel::lensKey);
        EXPECT_EQ(model.lens(), c.lens) << (c.stored ? c.stored : "(none)");
    }
    EXPECT_EQ(standard.stringValue(BoardViewModel::lensKey), u"map"_s) << "unknown text is left as it is";
    model.setLens(MacBoardLens::focus);
    EXPECT_EQ(standard.stringValue(BoardViewModel::lensKey), u"focus"_s);
    // A second model has not seen the setLens call, so it can only get focus from the shared
    // preferences.
    BoardViewModel another{service, boards};
    EXPECT_EQ(another.lens(), MacBoardLens::focus);
}

// Themes and areas follow the same pattern: call the function, report, then reload and raise the
// revision by one. A success that created nothing still reloads; a failure sends no board request
// and leaves the revision alone.
TEST_F(BoardViewModelTest, RegenerationsReportOneSentenceAndReloadInTheirOrder)
{
    struct Case
    {
        bool areas;
        ScriptedReply reply;
        QString sentence;
        bool reloads;
    };
    // The count goes into the sentence as it is, hence "1 categories" and "1 areas". A reply
    // without themes_created is treated like a count of zero.
    const Case cases[] = {
        {false, ScriptedReply::json(200, Json{{"themes_created", 1}}), u"Organized into 1 categories"_s, true},
        {false, ScriptedReply::json(200, Json{{"themes_created", 0}}), u"Not enough entries to group yet"_s, true},
        {false, ScriptedReply::json(200, Json::object()), u"Not enough entries to group yet"_s, true},
        {false, ScriptedReply::nginxUnavailable(), u"Couldn't organise these entries right now"_s, false},
        {true, ScriptedReply::json(200, Json{{"areas_created", 1}}), u"Grouped into 1 areas"_s, true},
        {true, ScriptedReply::json(200, Json{{"areas_created", 0}}), u"Not enough themes to group yet"_s, true},
        {true, ScriptedReply::nginxUnavailable(), u"Couldn't group your themes right now"_s, false},
    };
    // regenerateThemesForSelection needs a selected project, and the reloads are expected to ask
    // for its board again.
    openBoard(BoardScope::project(QString::fromLatin1(roofId)));
    for (const Case &c : cases) {
        LogCapture log;
        backend.on("POST", c.areas ? areasFunction : themesFunction, c.reply);
        backend.clearRequests();
        const qint64 revision = model.mapRevision();
        runTask(c.areas ? model.regenerateAreas() : model.regenerateThemesForSelection());
        SCOPED_TRACE(c.sentence.toStdString());
        EXPECT_EQ(model.statusMessage(), c.sentence);
        EXPECT_FALSE(model.isGenerating());
        if (!c.reloads) {
            EXPECT_TRUE(boardPaths().isEmpty());
            EXPECT_EQ(model.mapRevision(), revision);
            EXPECT_TRUE(log.contains(c.areas ? u"[MacBoardVM] regenerateAreas failed: "_s
                                             : u"[MacBoardVM] regenerateThemes failed: "_s));
            continue;
        }
        EXPECT_EQ(model.mapRevision(), revision + 1);
        // Themes reload the open board first, areas the home board first.
        const QList<QByteArray> expected = c.areas ? QList<QByteArray>{home, areas, project}
                                                   : QList<QByteArray>{project, home, areas};
        // The home pair sits at positions 0 and 1 after areas, at 1 and 2 after themes. For
        // example, project, areas, home has home at position 2 and becomes project, home, areas; a
        // project request in the wrong place still fails the comparison.
        QList<QByteArray> paths = boardPaths();
        // The two home requests leave together, in either order.
        if (paths.size() == 3 && paths.at(c.areas ? 1 : 2) == home)
            paths.swapItemsAt(c.areas ? 0 : 1, c.areas ? 1 : 2);
        EXPECT_EQ(paths, expected);
    }
    // The unfiled notes send no project id.
    backend.on("POST", themesFunction, ScriptedReply::json(200, Json{{"themes_created", 2}}));
    backend.clearRequests();
    runTask(model.regenerateThemes(u"unfiled"_s));
    EXPECT_EQ(backend.requestsTo("POST", themesFunction).size(), 1);
    // Passes when the key is absent and also when it is null. contains() comes first, so the
    // lookup runs only on a key that exists.
    EXPECT_FALSE(backend.requestsTo("POST", themesFunction).last().json().contains("project_id")
                 && !backend.requestsTo("POST", themesFunction).last().json()["project_id"].is_null());
}

// One gate serves both kinds: while areas are being grouped, neither a themes call nor a second
// areas call goes out.
TEST_F(BoardViewModelTest, ASecondRegenerationWhileOneRunsIsIgnored)
{
    // No selection, an area, or a key that is no UUID: nothing is sent.
    runTask(model.regenerateThemesForSelection());
    model.setSelection(BoardScope::area(u"area-home"_s));
    runTask(model.regenerateThemesForSelection());
    runTask(model.regenerateThemes(u"Unfiled"_s));
    EXPECT_EQ(backend.requestsTo("POST", themesFunction).size(), 0);
    EXPECT_FALSE(model.statusMessage());
    EXPECT_FALSE(model.isGenerating());

    ScriptedReply held = ScriptedReply::json(200, Json{{"areas_created", 3}});
    held.hold = true;
    backend.on("POST", areasFunction, held);
    backend.on("POST", themesFunction, ScriptedReply::json(200, Json{{"themes_created", 3}}));
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(model.regenerateAreas(), outcome);
    EXPECT_TRUE(model.isGenerating());
    // Both calls must return while the first reply is still held, so they cannot be waiting for
    // their turn.
    runTask(model.regenerateThemes(QString::fromLatin1(roofId)));
    runTask(model.regenerateAreas());
    // Once the held reply is there, the one allowed areas request has arrived and the counts below
    // are not read too early.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_EQ(backend.requestsTo("POST", themesFunction).size(), 0);
    EXPECT_EQ(backend.requestsTo("POST", areasFunction).size(), 1);
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(model.statusMessage(), u"Grouped into 3 areas"_s);
    EXPECT_FALSE(model.isGenerating());
}

// The history holds what was focused before the current entry. Focusing a, b, b, c leaves a, b
// behind c, since repeating the current entry adds nothing; stepping back takes b off the end and
// focuses it.
TEST_F(BoardViewModelTest, FocusKeepsItsHistoryAndRelatedEntriesRankByCosine)
{
    EXPECT_TRUE(model.relatedEntries(QString::fromLatin1(noteA), 12).isEmpty()) << "no board";
    const QString a = QString::fromLatin1(noteA), b = QString::fromLatin1(noteB), c = QString::fromLatin1(noteC);
    model.focusOn(a);
    model.focusOn(b);
    model.focusOn(b);
    model.focusOn(c);
    EXPECT_EQ(model.focusHistory(), (QStringList{a, b}));
    EXPECT_EQ(model.focusedEntryId(), c);
    model.stepBack();
    EXPECT_EQ(model.focusedEntryId(), b);
    EXPECT_EQ(model.focusHistory(), QStringList{a});

    // Seen from A, links count in both directions. The link between B and C does not touch A, and
    // no entry has the id missing, so both drop out although 0.99 and 1.0 would rank first.
    projectReply = ScriptedReply::json(200, boardJson("Linked", Json::array({linkJson(noteA, noteB, 0.4), linkJson(noteC, noteA, 0.9),
                                                                         linkJson(noteB, noteA, 0.4), linkJson(noteA, noteA, 0.2),
                                                                         linkJson(noteB, noteC, 0.99),
                                                                         linkJson(noteA, "missing", 1.0)})));
    openBoard(BoardScope::project(QString::fromLatin1(roofId)));
    EXPECT_FALSE(model.focusedEntryId()) << "a new board clears the focus";
    EXPECT_TRUE(model.focusHistory().isEmpty());

    const auto titles = [&](const QString &id, int limit) {
        QStringList out;
        for (const BoardViewModel::RelatedEntry &pair : model.relatedEntries(id, limit))
            out.append(pair.entry.title + u':' + QString::number(pair.cosine));
        return out;
    };
    // Two links between one pair give two pairs; a link to itself gives the entry itself; the first of two
    // entries with one id wins; equal cosines keep their link order.
    EXPECT_EQ(titles(a, 12), (QStringList{u"C:0.9"_s, u"B:0.4"_s, u"B:0.4"_s, u"A:0.2"_s}));
    // The limit falls between the two equal B pairs and keeps one of them.
    EXPECT_EQ(titles(a, 2), (QStringList{u"C:0.9"_s, u"B:0.4"_s}));
    EXPECT_TRUE(titles(a, 0).isEmpty());
    EXPECT_TRUE(titles(u"00000000-0000-4000-8000-0000000000ff"_s, 12).isEmpty());
}

// The fetched row decides what is presented: a found row opens the sheet, an empty result closes
// it, and a failed request is logged and presents nothing.
TEST_F(BoardViewModelTest, OpeningANoteFetchesItOrLogsTheFailure)
{
    Json row = journalEntryRow(0);
    row["id"] = noteA;
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array({row})));
    model.openEntry(BoardEntry{QString::fromLatin1(noteA), u"A"_s});
    ASSERT_TRUE(waitUntil([&] { return model.presentedEntry().has_value(); }));
    EXPECT_EQ(model.presentedEntry()->id, QUuid::fromString(QLatin1StringView(noteA)));

    // Deleted meanwhile: the sheet closes.
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array()));
    model.openEntryById(QString::fromLatin1(noteA));
    ASSERT_TRUE(waitUntil([&] { return !model.presentedEntry().has_value(); }));

    LogCapture log;
    const qsizetype asked = backend.requestsTo("GET", "/rest/v1/journal_entries").size();
    model.openEntry(BoardEntry{u"not-a-uuid"_s, u"X"_s});
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/journal_entries").size(), asked);
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::nginxUnavailable());
    model.openEntryById(QString::fromLatin1(noteB));
    // presentedEntry() is already empty, so the log line is what tells that the request has come
    // back.
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"[MacBoardVM] openEntry(id:) failed for "_s + QString::fromLatin1(noteB)); }));
    EXPECT_FALSE(model.presentedEntry());
}

} // namespace board_view_model
} // namespace quorvel::test
