/*
 * Tests the state objects behind two picker sheets, the one that links a note to another and the
 * one that puts a note in a project. Rule tests feed plain data to the state and compare titles or
 * row names. Render tests load a small QML window over the same state, wait for it to appear, then
 * save pictures and send keys. Backend calls go through a shared script that logs them and can
 * hold or fail them, so a test can look at a picker in the middle of a load or a link. Callbacks
 * and inputs are set before the window loads.
 */
#include "ChatDetailPageFixture.h"
#include "EntryLinkPickerState.h"
#include "NoteViewHost.h"
#include "ProjectAssignmentPickerState.h"

#include "tasks/TaskContext.h"
#include "EventWait.h"
#include "ListWalk.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Builds the QML text around the component's name, so one helper serves both pickers. The window
// has the state by pointer: the caller declares it before the harness, or keeps it in the fixture,
// so that it outlives the window. A null result is left to the caller to check.
QQuickWindow *showPicker(QmlHarness &harness, QTemporaryDir &folder, const char *component, QObject *state)
{
    const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane\nimport TuvoCortivane.Notes\n"
                           "ApplicationWindow {\n width: 560\n height: 600\n visible: true\n"
                           " required property QtObject model\n " +
                           QByteArray(component) + " { sheetState: model; shown: true }\n}\n";
    // Has to come before the load: `model` is a required property, and the root window can't be
    // created while it has no value.
    harness.engine().setInitialProperties({{u"model"_s, QVariant::fromValue(state)}});
    return loadNoteViewHost(harness, folder, qml);
}

// Runs work that is already queued, including work queued by that work, such as a released call
// whose result then changes a binding.
void settleEvents()
{
    // One pass may queue events for the next, hence several. The loop doesn't wait for time to
    // pass, so whatever depends on an animation or another thread needs waitUntil instead.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
}

// Every list the walk finds in the picker's window, walked by the keys as the app's walk walks it: the current
// row is drawn the moment the keys (in the list or in the search field) move it, so Return picks a row the user
// sees. `list` must be among them.
void expectThePickerWalks(QQuickWindow *window, const QString &list, QmlHarness &harness, const QString &picture)
{
    // The fatal checks here leave this helper and not the test that called it, so the tests make
    // this call their last step.
    QList<walk::FoundList> lists = walk::listsIn(window);
    ASSERT_TRUE(std::any_of(lists.begin(), lists.end(), [&](const walk::FoundList &found) { return found.place.contains(list); }))
        << list.toStdString() << " is not among the lists the walk finds";
    QQuickItem *view = findVisualItem(window, list);
    ASSERT_NE(view, nullptr);
    // Down once from the first row: the ring the user sees, to look at.
    view->setProperty("currentIndex", 1);
    // The index change has to reach the delegates and the scene before the grab, or the picture
    // could still show the first row as current.
    settleEvents();
    EXPECT_FALSE(harness.saveGrab(picture).isEmpty());
    // walkList returns its complaints as text, so an empty list is a pass and a failure prints
    // what went wrong beside the list's place.
    for (walk::FoundList &found : lists)
        EXPECT_EQ(walk::walkList(window, found), QStringList()) << found.place.toStdString();
}

// ---- Note link picker ----

const QString me = u"2b5a1c9e-0000-4000-8000-0000000000ab"_s;

// The number becomes the last twelve digits of the id, padded with zeros: 10 ends in 000000000010.
// Different numbers so give different notes, and the same number gives the same note again. Every
// date field is 09:00 UTC on the given day of March 2026, which makes `day` the whole sort key and
// lets two notes tie.
JournalEntry note(int n, const QString &title, int day, QStringList tags = {}, const QString &owner = me)
{
    JournalEntry entry;
    entry.id = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
    entry.userId = owner;
    entry.title = title;
    entry.rawContent = u"Body of "_s + title;
    entry.tags = std::move(tags);
    entry.sourceType = EntrySourceType::voice;
    entry.processingStatus = ProcessingStatus::completed;
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC);
    return JournalEntry::make(entry);
}

// A note without a title shows up as an empty string instead of vanishing, so the result has one
// item per note.
QStringList titles(const QList<JournalEntry> &entries)
{
    QStringList out;
    for (const JournalEntry &entry : entries)
        out.append(entry.title.value_or(QString()));
    return out;
}

// Each note breaks or just keeps one rule. An owner id in another letter case still counts as the
// user's. The quick-task tag hides a note when it stands alone but not beside "work", while
// internal_only hides it in any company. Tags are compared with their case, so "Quick-Task" and
// "INTERNAL_ONLY" hide nothing.
TEST(EntryLinkPickerRulesTest, candidatesAreTheUsersOwnUnlinkedVisibleNotesNewestFirst)
{
    const JournalEntry open = note(1, u"Open"_s, 10);
    const JournalEntry target = note(2, u"Linked to"_s, 9);
    const JournalEntry source = note(3, u"Links here"_s, 8);
    JournalEntry listed = note(4, u"From the list"_s, 7);
    // Same id as `listed` but another title, so the expected result tells which copy survives the
    // merge: the one from `entries`.
    JournalEntry loadedCopy = listed;
    loadedCopy.title = u"From the backend"_s;
    const QList<JournalEntry> entries{open, listed, note(5, u"Upper-case owner"_s, 6, {}, me.toUpper()),
                                      note(6, u"Someone else's"_s, 12, {}, u"7777aaaa-0000-4000-8000-000000000077"_s),
                                      note(7, u"Quick task"_s, 11, {u"quick-task"_s}),
                                      note(8, u"Quick task with more"_s, 5, {u"quick-task"_s, u"work"_s}),
                                      note(9, u"Internal"_s, 11, {u"work"_s, u"internal_only"_s}),
                                      note(10, u"Project holder"_s, 11, {TaskContext::projectTasksTag}),
                                      note(11, u"Other case tags"_s, 4, {u"Quick-Task"_s}),
                                      note(12, u"Other case internal"_s, 4, {u"INTERNAL_ONLY"_s})};
    const QList<JournalEntry> loaded{loadedCopy, open, target, source, note(13, u"Same day as list"_s, 7),
                                     note(14, u"Newest loaded"_s, 9)};
    // One link goes out from the open note and one comes in to it. Both other ends must be missing
    // from the result, so a link counts in either direction.
    const QList<EntryReference> references{{QUuid(), QUuid(), open.id, target.id, {}}, {QUuid(), QUuid(), source.id, open.id, {}}};

    // Days run 9, 7, 7, 6, 5, 4, 4. On a tie the earlier input stays first: "From the list" is in
    // `entries` and precedes "Same day as list", which is in `loaded`.
    EXPECT_EQ(titles(EntryLinkPickerState::candidates(entries, loaded, open, references, me)),
              (QStringList{u"Newest loaded"_s, u"From the list"_s, u"Same day as list"_s, u"Upper-case owner"_s,
                           u"Quick task with more"_s, u"Other case tags"_s, u"Other case internal"_s}));
    // Nobody signed in: no owner test.
    EXPECT_TRUE(titles(EntryLinkPickerState::candidates(entries, loaded, open, references, std::nullopt))
                    .contains(u"Someone else's"_s));
}

// The query is matched against one text made of title, body, summary and tags in that order.
// "review numbers" matches because "Budget review" is followed by "numbers for march", and "went
// up finance" because the summary's end meets the tag. A change to the order or to the space
// between the fields breaks these cases.
TEST(EntryLinkPickerRulesTest, searchIsTrimmedCaseFreeAndSpansTheJoinedFields)
{
    JournalEntry plan = note(1, u"Budget review"_s, 3, {u"finance"_s});
    plan.rawContent = u"numbers for march"_s;
    plan.aiSummary = u"Costs went up"_s;
    JournalEntry other = note(2, u"Garden"_s, 2);
    const QList<JournalEntry> all{plan, other};
    const struct
    {
        QString query;
        QStringList found;
    } cases[] = {
        {u""_s, {u"Budget review"_s, u"Garden"_s}},
        {u"   "_s, {u"Budget review"_s, u"Garden"_s}},
        {u"  BUDGET "_s, {u"Budget review"_s}},
        {u"review numbers"_s, {u"Budget review"_s}},
        {u"went up finance"_s, {u"Budget review"_s}},
        {u"nothing like this"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titles(EntryLinkPickerState::filtered(all, c.query)), c.found) << c.query.toStdString();
}

// Adds a picker wired to the scripted backend on top of the page fixture. The picker gets the page
// as a raw pointer, so each test keeps the shared pointer from open() for as long as it uses the
// picker.
class EntryLinkPickerTest : public ChatDetailPageTest
{
protected:
    // The user and the notes are read through `this` at the time of each call. A test can
    // therefore change `signedIn` or fill `recent` after this returns without wiring the picker
    // again.
    EntryLinkPickerState &pickerOver(const std::shared_ptr<ChatDetailViewModel> &page)
    {
        picker.setPageObject(page.get());
        picker.setCurrentUserId([this] { return signedIn; });
        const std::shared_ptr<PageScript> s = script;
        picker.setLoadRecent([this, s](QUuid user) { return scriptedCall(s, u"loadRecent "_s + lowerText(user), recent); });
        return picker;
    }

    // What the scripted load hands back. Fill it before the load starts, which means before
    // begin() or before the window is shown.
    QList<JournalEntry> recent;
    EntryLinkPickerState picker;
};

// Follows one picker through a held load, a held link, a failed load and a signed-out start. The
// steps build on each other, so their order matters.
TEST_F(EntryLinkPickerTest, loadsOnceAPresentationAndLinksOneNoteAtATime)
{
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    page->links().setEntryReferenceError(u"Only the note's owner can add links to it."_s);
    EntryLinkPickerState &state = pickerOver(page);
    state.setOnLink([s = script](JournalEntry entry) { return scriptedVoid(s, u"link "_s + entry.title.value_or(QString())); });
    recent = {note(2, u"Older"_s, 2), note(3, u"Newer"_s, 3)};

    // The gate is taken before begin(), otherwise the load could finish before the loading state
    // is checked.
    Gate loading = script->hold(u"loadRecent"_s);
    state.begin();
    EXPECT_EQ(page->links().entryReferenceError(), std::nullopt) << "a new picker starts without the old error";
    EXPECT_TRUE(state.isLoading());
    EXPECT_EQ(state.emptyText(), QString()) << "the spinner shows instead";
    loading.release();
    settleEvents();
    EXPECT_EQ(script->calls.first(), u"loadRecent "_s + lowerText(fixtureOwner));
    // The script returned "Older" first, so this order comes from the picker's own sorting.
    EXPECT_EQ(titles(state.filteredEntries()), (QStringList{u"Newer"_s, u"Older"_s}));

    Gate linking = script->hold(u"link"_s);
    // The second call arrives while the first is still held and must be dropped, not queued:
    // linkingId stays on "Newer", and after the release the log holds a single link.
    state.link(state.filteredEntries().first());
    state.link(state.filteredEntries().last());
    EXPECT_EQ(state.linkingId(), state.filteredEntries().first().id);
    EXPECT_TRUE(state.rowList().first().toMap().value(u"linking"_s).toBool());
    linking.release();
    settleEvents();
    EXPECT_EQ(script->callsOf(u"link"_s), QStringList{u"link Newer"_s});
    EXPECT_FALSE(state.isLinking());

    // A failed load keeps the notes and says nothing; an empty search and none left say so.
    script->fail(u"loadRecent"_s);
    // The notes from the first load are still there at this point, so an empty result is the
    // search's doing and the text speaks of matches. After the failed begin() below there is
    // nothing to search, and the text changes.
    state.setSearchText(u"zzz"_s);
    EXPECT_EQ(state.emptyText(), u"No matching entries."_s);
    state.begin();
    settleEvents();
    EXPECT_TRUE(state.loadedEntries().isEmpty()) << "a fresh presentation starts without loaded notes";
    EXPECT_EQ(state.emptyText(), u"No entries available to link."_s);
    EXPECT_EQ(page->links().entryReferenceError(), std::nullopt);

    // Signed out: no read at all.
    signedIn = std::nullopt;
    // Empties the log so that the check below sees calls made by the signed-out begin() alone.
    script->calls.clear();
    state.begin();
    settleEvents();
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_FALSE(state.isLoading());
}

// The three notes differ in source type (text, meeting, voice) and one has a long body, so the
// saved picture shows these row variants together.
TEST_F(EntryLinkPickerTest, rendersTheListWhileLinkingWithAnErrorAndTheEmptyBlock)
{
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    EntryLinkPickerState &state = pickerOver(page);
    // Held before the window opens, so that the link started further down is still running when
    // its picture is taken.
    Gate linking = script->hold(u"link"_s);
    state.setOnLink([s = script](JournalEntry entry) { return scriptedVoid(s, u"link "_s + entry.title.value_or(QString())); });
    JournalEntry typed = note(3, u"Weekly planning"_s, 3);
    typed.sourceType = EntrySourceType::text;
    typed.rawContent = u"Agenda for Monday: roadmap, hiring, the offsite and what is left of the budget for the quarter"_s;
    JournalEntry meeting = note(4, u"Design sync"_s, 2);
    meeting.sourceType = EntrySourceType::meeting;
    recent = {typed, meeting, note(5, u"Voice memo"_s, 1)};

    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showPicker(harness, folder, "EntryLinkPicker", &state);
    ASSERT_NE(window, nullptr);
    // The test doesn't call begin() itself. It shows the sheet and waits for the three rows to
    // arrive.
    ASSERT_TRUE(test::waitUntil([&] { return state.rowList().size() == 3; }, 10000));
    settleEvents();
    EXPECT_FALSE(harness.saveGrab(u"link-picker-list"_s).isEmpty());

    state.link(recent.first());
    // Set while the link is still in flight, so one picture holds both the busy row and the error
    // line.
    page->links().setEntryReferenceError(u"Only the note's owner can add links to it."_s);
    settleEvents();
    EXPECT_TRUE(findVisualItem(window, u"linkPickerError"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"link-picker-linking-error"_s).isEmpty());
    linking.release();
    settleEvents();

    state.setSearchText(u"no such words"_s);
    settleEvents();
    EXPECT_EQ(findVisualItem(window, u"linkPickerEmpty"_s)->property("text").toString(), u"No matching entries."_s);
    EXPECT_FALSE(harness.saveGrab(u"link-picker-no-match"_s).isEmpty());

    QTest::keyClick(window, Qt::Key_Escape);
    QObject *dialog = harness.find(u"entryLinkPicker"_s);
    // Closing can take a few frames, so the test waits for the dialog to be hidden instead of
    // checking right after the key.
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
}

TEST_F(EntryLinkPickerTest, theKeysDrawTheCurrentNoteAndReturnLinksIt)
{
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    EntryLinkPickerState &state = pickerOver(page);
    state.setOnLink([s = script](JournalEntry entry) { return scriptedVoid(s, u"link "_s + entry.title.value_or(QString())); });
    recent = {note(3, u"Weekly planning"_s, 3), note(4, u"Design sync"_s, 2), note(5, u"Voice memo"_s, 1)};
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showPicker(harness, folder, "EntryLinkPicker", &state);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return state.rowList().size() == 3; }, 10000));
    settleEvents();
    expectThePickerWalks(window, u"linkPickerList"_s, harness, u"link-picker-current-row"_s);
}

// ---- Project picker ----

Project project(int n, const QString &name, QStringList keywords, const QString &color, const QString &emoji)
{
    Project p;
    p.id = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
    p.name = name;
    p.keywords = std::move(keywords);
    p.color = color;
    p.emoji = emoji;
    return p;
}

// A tick after the name marks a selected row, which lets one string comparison cover names, order
// and selection.
QStringList rowNames(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(u"name"_s).toString() + (row.toMap().value(u"selected"_s).toBool() ? u" ✓"_s : QString()));
    return out;
}

// The colours cover three forms for tint(): with a hash, without one, and text that is no colour.
// The keywords are chosen so that some queries match by name and others by keyword.
const QList<Project> projects{project(1, u"Homework"_s, {}, u"#3478F6"_s, u"📚"_s),
                              project(2, u"Events"_s, {u"workshop"_s, u"talks"_s}, u"e51195"_s, u"🎤"_s),
                              project(3, u"Garden"_s, {u"alpha"_s, u"beta"_s}, u"not a colour"_s, u"🌱"_s)};

// " Work " is trimmed and compared without case: it is found inside "Homework" by name and inside
// "workshop" for Events by keyword, but not in Garden. "alpha beta" matches neither keyword alone,
// just the two joined by a space. The "No Project" row is not subject to the search.
TEST(ProjectAssignmentPickerTest, filterMatchesNamesOrTheJoinedKeywordsAndNoProjectStays)
{
    const struct
    {
        QString query;
        QStringList names;
    } cases[] = {
        {u""_s, {u"No Project ✓"_s, u"Homework"_s, u"Events"_s, u"Garden"_s}},
        {u" Work "_s, {u"No Project ✓"_s, u"Homework"_s, u"Events"_s}},
        {u"alpha beta"_s, {u"No Project ✓"_s, u"Garden"_s}},
        {u"TALKS"_s, {u"No Project ✓"_s, u"Events"_s}},
        {u"nothing"_s, {u"No Project ✓"_s}},
    };
    ProjectAssignmentPickerState picker;
    picker.setInputs(std::nullopt, projects, false);
    for (const auto &c : cases) {
        picker.setSearchText(c.query);
        EXPECT_EQ(rowNames(picker.rowList()), c.names) << c.query.toStdString();
    }

    // A project id that is not listed marks no row; a listed one marks its row.
    picker.setSearchText(QString());
    // "No Project" is ticked for a missing id, not for an unknown one, so here no row has a tick.
    picker.setInputs(QUuid::fromString(u"EEEEEEEE-0000-4000-8000-000000000001"_s), projects, false);
    EXPECT_FALSE(rowNames(picker.rowList()).join(u',').contains(u"✓"_s));
    // The id belongs to a real project, but the list passed with it is empty, so again nothing is
    // ticked.
    picker.setInputs(projects[1].id, {}, false);
    EXPECT_EQ(rowNames(picker.rowList()), QStringList{u"No Project"_s});

    EXPECT_EQ(ProjectAssignmentPickerState::tint(projects[0]), QColor(0x34, 0x78, 0xF6));
    // A colour without the leading hash is still read as hex: "e51195" gives E5, 11, 95.
    // Unreadable text falls back to black.
    EXPECT_EQ(ProjectAssignmentPickerState::tint(projects[1]), QColor(0xE5, 0x11, 0x95));
    EXPECT_EQ(ProjectAssignmentPickerState::tint(projects[2]), QColor(Qt::black));
}

// The picker is set up as updating and with Garden already selected, yet both choices must go
// through. Each one calls the handler once and emits dismissed once.
TEST(ProjectAssignmentPickerTest, aChoiceIsHandedOnAndClosesAtOnceEvenWhenAlreadySelected)
{
    ProjectAssignmentPickerState picker;
    picker.setInputs(projects[2].id, projects, true);
    QList<std::optional<Project>> chosen;
    picker.setOnSelect([&](std::optional<Project> p) { chosen.append(std::move(p)); });
    QSignalSpy dismissed(&picker, &ProjectAssignmentPickerState::dismissed);
    picker.choose(lowerText(projects[2].id));
    // An empty id stands for "No Project" and reaches the handler as an empty optional.
    picker.choose(QString());
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0]->id, projects[2].id);
    EXPECT_FALSE(chosen[1].has_value());
    EXPECT_EQ(dismissed.size(), 2);
}

TEST(ProjectAssignmentPickerTest, rendersTheListWhileUpdating)
{
    ProjectAssignmentPickerState picker;
    picker.setInputs(projects[0].id, projects, true);
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showPicker(harness, folder, "ProjectAssignmentPicker", &picker);
    ASSERT_NE(window, nullptr);
    // The updating mark may be created some time after the window, so the test first waits for it
    // to exist and then checks that it shows.
    ASSERT_TRUE(test::waitUntil([&] { return findVisualItem(window, u"projectPickerUpdating"_s) != nullptr; }, 10000));
    settleEvents();
    EXPECT_TRUE(findVisualItem(window, u"projectPickerUpdating"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"project-picker-updating"_s).isEmpty());
    picker.setSearchText(u"nothing"_s);
    // Changes the inputs under the open sheet, so this also exercises updates to a live window.
    // With this search just the "No Project" row is left.
    picker.setInputs(std::nullopt, projects, false);
    settleEvents();
    EXPECT_FALSE(harness.saveGrab(u"project-picker-no-match"_s).isEmpty());
}


TEST(ProjectAssignmentPickerTest, theKeysDrawTheCurrentProjectAndReturnAssignsIt)
{
    ProjectAssignmentPickerState picker;
    picker.setInputs(std::nullopt, projects, false);
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showPicker(harness, folder, "ProjectAssignmentPicker", &picker);
    ASSERT_NE(window, nullptr);
    // `opened` turns true once the popup's enter transition is over, later than `visible`, so the
    // keys are not sent to a sheet that is still coming in.
    ASSERT_TRUE(test::waitUntil([&] { return harness.find(u"projectPicker"_s)->property("opened").toBool(); }, 10000));
    settleEvents();
    expectThePickerWalks(window, u"projectPickerList"_s, harness, u"project-picker-current-row"_s);
}

// Every presentation of the page's "Add to Project…" opens the sheet again, whether the last one ended by
// Escape or by a choice; the sheet has the keyboard while it shows.
TEST(ProjectAssignmentPickerTest, opensAgainAfterEscapeAndAfterAChoice)
{
    ProjectAssignmentPickerState picker;
    picker.setInputs(std::nullopt, projects, false);
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = showPicker(harness, folder, "ProjectAssignmentPicker", &picker);
    ASSERT_NE(window, nullptr);
    QObject *dialog = harness.find(u"projectPicker"_s);
    ASSERT_NE(dialog, nullptr);
    // The dialog's parent carries the `shown` property that the page would set, so the test opens
    // the sheet through it and not through the dialog.
    QObject *host = dialog->parent();
    const auto shows = [&] { return dialog->property("opened").toBool(); };
    ASSERT_TRUE(test::waitUntil(shows, 10000));

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
    // Escape has to write false back to `shown`. If it stayed true, setting it to true again would
    // be no change, and the sheet would not open a second time.
    EXPECT_FALSE(host->property("shown").toBool());
    host->setProperty("shown", true);
    ASSERT_TRUE(test::waitUntil(shows, 10000)) << "second presentation";

    picker.choose(QString());
    // Waits for `visible` and not `opened`, because `opened` already turns false when the exit
    // transition starts.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
    host->setProperty("shown", true);
    EXPECT_TRUE(test::waitUntil(shows, 10000)) << "third presentation";
}

} // namespace
} // namespace quorvel::test
