/*
 * Checks an entry row at three levels: the menu computed from a note, its project, folders and
 * share; the state object that carries out menu choices; and the QML delegate that draws it.
 * Helpers build one standard note and its variants, and scripted services record each call and can
 * hold it or make it fail. In the state tests a choice goes from run or choose to a service, then
 * to the reload callback or a notice. The view tests reuse that fixture and must add their rows
 * before the window loads, because the rows are handed over as an initial property. Time comes
 * from the rig's clock, so waiting for minutes costs none.
 */
#include "EntryListRowItems.h"
#include "EntryListRowState.h"
#include "AppFonts.h"
#include "NoteViewHost.h"
#include "SymbolCatalog.h"

#include "AppProjects.h"
#include "BackendServiceFixture.h"
#include "FakeThemeDataStore.h"
#include "Gate.h"
#include "LogCapture.h"

#include "boards/BoardService.h"
#include "folders/ThemeStore.h"
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/PlainPreviewText.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "support/UuidText.h"
#include "EventWait.h"
#include "IdleFrames.h"
#include "ManualClock.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// These ids are compared in two spellings below: QUuid prints lower case, while upperText gives
// the upper-case form.
const QUuid rowNoteId = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E1"_s);
const QUuid rowProjectA = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000AA"_s);
const QUuid rowProjectB = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000BB"_s);
const QUuid rowFolder = QUuid::fromString(u"F0000000-0000-4000-8000-0000000000F1"_s);

// The default is a finished voice note that offers the full set of own-note actions. Every note
// made here has the same id, the one rowShare refers to, so a note that must not appear shared
// needs another id first.
JournalEntry rowNote(EntrySourceType source = EntrySourceType::voice, const QString &text = u"We agreed on the plan."_s)
{
    JournalEntry entry;
    entry.id = rowNoteId;
    entry.userId = u"9b2c1f00-0000-4000-8000-000000000001"_s;
    entry.title = u"Planning call"_s;
    entry.rawContent = text;
    entry.sourceType = source;
    entry.processingStatus = ProcessingStatus::completed;
    entry.timestamp = QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::UTC);
    return JournalEntry::make(entry);
}

// Failure details are put on top of the finished note. Leaving the stage out gives a failure
// without a known stage; the menu test passes "audio_unusable" to get one whose remedy is
// deletion.
JournalEntry failedNote(const QString &text, const std::optional<QString> &stage = std::nullopt)
{
    JournalEntry entry = rowNote(EntrySourceType::voice, text);
    entry.processingStatus = ProcessingStatus::failed;
    entry.lastError = EntryProcessingError{stage, u"The transcription service timed out."_s, std::nullopt};
    return entry;
}

// Points at rowNoteId, so the share applies to whichever row still carries the standard id. Only
// the permission varies, as that decides the symbol and the tooltip.
SharedEntry rowShare(SharePermission permission)
{
    SharedEntry share;
    share.id = QUuid::fromString(u"5AAAAAAA-0000-4000-8000-000000000005"_s);
    share.entryId = rowNoteId;
    share.ownerName = u"Ada Lovelace"_s;
    share.permissions = permission;
    return share;
}

Project rowProject(const QUuid &id, const QString &emoji, const QString &name)
{
    Project project;
    project.id = id;
    project.emoji = emoji;
    project.name = name;
    return project;
}

// The menu as text: "-" for a divider, a submenu's choices in brackets, "(off)" after a disabled choice.
QStringList menuText(const QList<EntryListRowItems::Item> &items)
{
    // Flattening the menu lets one list comparison check order, dividers, submenu contents and
    // disabled choices together. A project submenu with Garden disabled becomes "Move to Project
    // [None | - | 🏡  Garden (off) | 📚  Reading]"; an item without choices is just its title.
    QStringList lines;
    for (const EntryListRowItems::Item &item : items) {
        if (item.isDivider()) {
            lines.append(u"-"_s);
            continue;
        }
        QString line = item.title;
        if (!item.choices.isEmpty()) {
            QStringList choices;
            for (const EntryListRowItems::Choice &choice : item.choices)
                choices.append(choice.divider ? u"-"_s : choice.title + (choice.enabled ? QString() : u" (off)"_s));
            line += u" ["_s + choices.join(u" | "_s) + u"]"_s;
        }
        lines.append(line);
    }
    return lines;
}

TEST(EntryListRowItemsTest, theMenuFollowsTheNoteItsProjectAndItsShare)
{
    // With the placeholder text, no title and no summary there is nothing to copy or share yet, so
    // the menu leaves out both actions, and with them the divider that would follow.
    JournalEntry placeholder = rowNote(EntrySourceType::voice, u"🎤 Processing voice note..."_s);
    placeholder.title.reset();
    // Filed under project A, which is also the project of the one folder below. That makes its
    // current project a disabled choice and brings up the folder submenu.
    JournalEntry filed = rowNote();
    filed.projectId = rowProjectA;
    // Differs from the placeholder only by its summary, which is enough to bring back Copy Summary
    // and Share.
    JournalEntry summarised = placeholder;
    summarised.aiSummary = u"A summary"_s;
    // A failed note that still has its audio can be sent again, so Retry leads the menu. Its text
    // is still the placeholder, so Copy Summary and Share stay away.
    JournalEntry recording = failedNote(u"🎤 Processing voice note..."_s);
    recording.audioURL = u"user/recording.m4a"_s;
    const QList<Project> projects{rowProject(rowProjectA, u"🏡"_s, u"Garden"_s), rowProject(rowProjectB, u"📚"_s, u"Reading"_s)};
    const QList<ThemeSummary> folders{ThemeSummary{rowFolder, rowProjectA, u"Seeds"_s, std::nullopt, 0}};
    // The submenu expected for a note in no project: None, a divider, then the projects in the
    // order given, with two spaces between emoji and name.
    const QString none = u"Move to Project [None | - | 🏡  Garden | 📚  Reading]"_s;

    // Inputs are, in order, the note, the projects, the folders and the share. A share removes
    // moving, regenerating and deleting even when it allows editing, as the first case shows. With
    // no projects the submenu still offers None followed by its divider.
    const struct
    {
        const char *name;
        EntryListRowItems::Inputs inputs;
        QStringList menu;
    } cases[] = {
        {"a shared note with a summary copies and shares only",
         {summarised, projects, {}, rowShare(SharePermission::canEdit)}, {u"Copy Summary"_s, u"Share…"_s}},
        {"a shared placeholder note offers nothing", {placeholder, projects, {}, rowShare(SharePermission::readOnly)}, {}},
        {"an own placeholder note has no leading divider", {placeholder, projects, {}, std::nullopt},
         {none, u"-"_s, u"Delete Entry"_s}},
        {"a finished voice note", {rowNote(), projects, {}, std::nullopt},
         {u"Copy Summary"_s, u"Share…"_s, u"-"_s, none, u"Regenerate Summary"_s, u"-"_s, u"Delete Entry"_s}},
        {"a typed note cannot regenerate", {rowNote(EntrySourceType::text), {}, {}, std::nullopt},
         {u"Copy Summary"_s, u"Share…"_s, u"-"_s, u"Move to Project [None | -]"_s, u"-"_s, u"Delete Entry"_s}},
        {"a failed recording offers Retry first", {recording, {}, {}, std::nullopt},
         {u"Retry"_s, u"-"_s, u"Move to Project [None | -]"_s, u"-"_s, u"Delete Entry"_s}},
        {"a failure whose remedy is delete gives no Retry", {failedNote(u"Hello there"_s, u"audio_unusable"_s), {}, {}, std::nullopt},
         {u"Copy Summary"_s, u"Share…"_s, u"-"_s, u"Move to Project [None | -]"_s, u"-"_s, u"Delete Entry"_s}},
        {"the current project is disabled and its folders show", {filed, projects, folders, std::nullopt},
         {u"Copy Summary"_s, u"Share…"_s, u"-"_s, u"Move to Project [None | - | 🏡  Garden (off) | 📚  Reading]"_s,
          u"Move to Folder [Unsorted | - | Seeds]"_s, u"Regenerate Summary"_s, u"-"_s, u"Delete Entry"_s}},
        {"folders of no project are not offered", {rowNote(), projects, folders, std::nullopt},
         {u"Copy Summary"_s, u"Share…"_s, u"-"_s, none, u"Regenerate Summary"_s, u"-"_s, u"Delete Entry"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menuText(EntryListRowItems::items(c.inputs)), c.menu) << c.name;

    // Delete Entry closes an own note's menu and is the item marked destructive.
    const QList<EntryListRowItems::Item> items = EntryListRowItems::items({rowNote(), {}, {}, std::nullopt});
    EXPECT_TRUE(items.last().destructive);
    // What "Copy Summary" copies: the live summary, else the AI summary, else the preview.
    JournalEntry copied = rowNote();
    // The fields are filled from the weakest source to the strongest, so each step shows the new
    // one winning over those already set.
    EXPECT_EQ(EntryListRowItems::copiedSummary(copied), u"We agreed on the plan."_s);
    copied.aiSummary = u"AI"_s;
    EXPECT_EQ(EntryListRowItems::copiedSummary(copied), u"AI"_s);
    copied.liveSummary = u"Live"_s;
    EXPECT_EQ(EntryListRowItems::copiedSummary(copied), u"Live"_s);
}

// Note services that record their calls and fail or wait when told.
struct ScriptedRowServices
{
    // The call is recorded before it may wait, so calls also lists one that is still held. The
    // failure flag is read after the wait and can be changed while the call is held. The text is
    // taken by value because the coroutine may resume after the caller's temporary is gone.
    QCoro::Task<> call(QString what)
    {
        calls.append(what);
        if (hold) {
            Gate held = gate;
            co_await held;
        }
        if (failure)
            throw std::runtime_error("The network connection was lost.");
    }

    // The services are given by position: assign to a project, move to a folder, reprocess, retry.
    // The lambdas hold a pointer to this object, so it must outlive the row state using them.
    EntryListRowState::Services services()
    {
        return {
            [this](QUuid entry, std::optional<QUuid> project) {
                // A project arrives as a QUuid and is printed here in lower case; no project is
                // written as "none".
                return call(u"assign "_s + entry.toString(QUuid::WithoutBraces) + u" "_s
                            + (project ? project->toString(QUuid::WithoutBraces) : u"none"_s));
            },
            [this](QString entry, std::optional<QString> folder) {
                // A folder move takes its ids as text, recorded unchanged, so the test sees the
                // exact spelling the row sent.
                return call(u"move "_s + entry + u" "_s + folder.value_or(u"none"_s));
            },
            [this](QUuid) { return call(u"reprocess"_s); },
            [this](QUuid) { return call(u"retry"_s); },
        };
    }

    QStringList calls;
    bool hold = false;
    bool failure = false;
    Gate gate;
};

class EntryListRowStateTest : public ::testing::Test
{
protected:
    // The reload callback finishes at once and only counts, which makes a reload visible as a
    // number. The delete callback records the id without deleting anything. The clock is set to
    // 15:00 UTC on the standard note's day, about six hours after its timestamp.
    void SetUp() override
    {
        row = std::make_unique<EntryListRowState>(EntryListRowState::Collaborators{
            projects, themes, collaboration, rig.clock, scripted.services()});
        row->setOnChanged([this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
        row->setOnRequestDelete([this](const JournalEntry &entry) { deleteRequests.append(entry.id); });
        rig.clock.setWallTime(QDateTime(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC));
    }

    // The row state is declared after the objects it is built from, so it is destroyed before
    // them. The same order makes rig.service available to the projects and the collaboration
    // service.
    BackendServiceRig rig{u"anon-key-rows"_s};
    ProjectsViewModel projects{rig.service};
    FakeThemeDataStore themeData;
    BoardService boards;
    ThemeStore themes{themeData, boards};
    CollaborationService collaboration{rig.service};
    ScriptedRowServices scripted;
    std::unique_ptr<EntryListRowState> row;
    int reloads = 0;
    QList<QUuid> deleteRequests;
};

// Follows a change through all its stages: working while the service is held, one reload when it
// succeeds, and a notice in place of the reload when it fails.
TEST_F(EntryListRowStateTest, aChangeAwaitsTheReloadOnceAndAFailureSaysWhyWithoutReloading)
{
    row->setEntry(rowNote());
    QSignalSpy notices(row.get(), &EntryListRowState::notice);
    scripted.hold = true;

    // The service is still held, so the row must report that it is working and must not have
    // reloaded yet.
    row->choose(u"moveToProject"_s, upperText(rowProjectB));
    EXPECT_TRUE(row->isWorking());
    EXPECT_EQ(reloads, 0);
    // Releasing the gate resumes the whole chain inside this call, so the results can be checked
    // right after it without running an event loop.
    scripted.gate.release();
    EXPECT_EQ(scripted.calls, QStringList{u"assign e0000000-0000-4000-8000-0000000000e1 bbbbbbbb-0000-4000-8000-0000000000bb"_s});
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(row->isWorking());

    // Folder ids travel as upper-case text; "Unsorted" as none.
    scripted.hold = false;
    scripted.calls.clear();
    // An empty value stands for the None or Unsorted choice and must reach the service as no id,
    // not as an empty one. With the gate off each choice finishes at once, so these three bring
    // the reload count from 1 to 4.
    row->choose(u"moveToFolder"_s, upperText(rowFolder));
    row->choose(u"moveToFolder"_s, QString());
    row->choose(u"moveToProject"_s, QString());
    EXPECT_EQ(scripted.calls, (QStringList{u"move E0000000-0000-4000-8000-0000000000E1 F0000000-0000-4000-8000-0000000000F1"_s,
                                           u"move E0000000-0000-4000-8000-0000000000E1 none"_s,
                                           u"assign e0000000-0000-4000-8000-0000000000e1 none"_s}));
    EXPECT_EQ(reloads, 4);

    scripted.failure = true;
    // The capture has to exist before the action runs, since the unheld call fails and is logged
    // within run.
    LogCapture log;
    row->run(u"regenerateSummary"_s);
    EXPECT_EQ(reloads, 4) << "a failed change does not reload";
    EXPECT_FALSE(row->isWorking());
    EXPECT_TRUE(log.contains(u"⚠️ [EntryListRow] action failed: The network connection was lost."_s));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), u"Couldn't regenerate the summary: The network connection was lost."_s);
}

// Retry differs from the other changes in that it reloads whether or not it succeeds. Delete goes
// to the host's callback, so no service is called, nothing reloads and the row never counts as
// working.
TEST_F(EntryListRowStateTest, aFailedRetryStillReloadsAndDeleteOnlyAsksTheHost)
{
    row->setEntry(failedNote(u"Hello there"_s));
    QSignalSpy notices(row.get(), &EntryListRowState::notice);
    scripted.failure = true;
    scripted.hold = true;
    LogCapture log;
    row->run(u"retry"_s);
    EXPECT_TRUE(row->isWorking());
    scripted.gate.release();
    EXPECT_TRUE(log.contains(u"⚠️ [EntryListRow] retry failed: The network connection was lost."_s));
    EXPECT_EQ(reloads, 1) << "the row shows the note's state after a failed retry too";
    EXPECT_FALSE(row->isWorking());
    EXPECT_EQ(notices.size(), 1);

    scripted.calls.clear();
    // The calls were cleared first, so an empty list afterwards shows that the request went to the
    // host alone. The reload count stays at the 1 left by the retry.
    row->run(u"deleteEntry"_s);
    EXPECT_EQ(deleteRequests, QList<QUuid>{rowNoteId});
    EXPECT_TRUE(scripted.calls.isEmpty());
    EXPECT_FALSE(row->isWorking());
    EXPECT_EQ(reloads, 1);

    JournalEntry summarised = rowNote();
    // The Markdown marks must survive: copying gives the summary as stored, whereas the row's
    // preview shows it as plain text.
    summarised.aiSummary = u"**Plan** agreed"_s;
    row->setEntry(summarised);
    row->run(u"copySummary"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"**Plan** agreed"_s);
}

TEST_F(EntryListRowStateTest, whatTheRowShows)
{
    JournalEntry pending = rowNote();
    pending.processingStatus = ProcessingStatus::pending;
    // The status still says processing while the step says complete; the label has to follow the
    // step and read "Complete!".
    JournalEntry complete = rowNote();
    complete.processingStatus = ProcessingStatus::processing;
    complete.processingStep = ProcessingStep::complete;
    JournalEntry emptySummary = rowNote(EntrySourceType::voice, u"# Heading and words"_s);
    // This stores an empty string, so the optional does have a value. The row must test for empty
    // text as well as for a missing summary, or the preview would be blank.
    emptySummary.aiSummary = QString();
    JournalEntry markdownSummary = rowNote();
    markdownSummary.aiSummary = u"## Plan\n- **ship** it"_s;

    row->setEntry(pending);
    EXPECT_TRUE(row->isInProgress());
    EXPECT_EQ(row->processingLabel(), u"Preparing..."_s);
    row->setEntry(complete);
    EXPECT_EQ(row->processingLabel(), u"Complete!"_s);
    row->setEntry(emptySummary);
    EXPECT_EQ(row->preview(), contentPreview(emptySummary)) << "an empty summary falls back to the content";
    row->setEntry(markdownSummary);
    EXPECT_EQ(row->preview(), plainPreviewText(*markdownSummary.aiSummary));
    // The label depends on the current time, so both sides use the rig's clock and cannot drift
    // apart.
    EXPECT_EQ(row->timestamp(), timestampLabel(markdownSummary, rig.clock));
    EXPECT_EQ(row->iconSymbol(), u"waveform"_s);

    row->setEntry(failedNote(u"Hello there"_s));
    EXPECT_TRUE(row->hasFailure());
    EXPECT_EQ(row->failureLabel(), u"Processing failed"_s);
    EXPECT_TRUE(SymbolCatalog::knows(row->iconSymbol()));

    // The row holds a note with the standard id, yet without a share in the collaboration service
    // it is not shared.
    EXPECT_FALSE(row->isShared());
    const struct
    {
        SharePermission permission;
        QString symbol;
        QString toolTip;
    } shares[] = {
        {SharePermission::readOnly, u"lock"_s, u"Ada Lovelace shared this with you (View Only)"_s},
        {SharePermission::canComment, u"lock"_s, u"Ada Lovelace shared this with you (Can Comment)"_s},
        {SharePermission::canEdit, u"person.2"_s, u"Ada Lovelace shared this with you"_s},
        {SharePermission::fullAccess, u"person.2"_s, u"Ada Lovelace shared this with you"_s},
    };
    // Each pass replaces the list of shares without calling setEntry again, so the row has to look
    // its share up when asked. The two permissions without editing show a lock and name the limit
    // in the tooltip; the two with editing show people and add nothing.
    for (const auto &s : shares) {
        collaboration.setSharedWithMe({rowShare(s.permission)});
        EXPECT_TRUE(row->isShared());
        EXPECT_EQ(row->sharedSymbol(), s.symbol);
        EXPECT_EQ(row->sharedText(), u"Shared by Ada Lovelace"_s);
        EXPECT_EQ(row->sharedToolTip(), s.toolTip);
    }
}

// Each state object in rows becomes one delegate, named "row" plus its index, which is how the
// helpers below find it. The order of the addRow calls is therefore the numbering used in the
// tests.
const QByteArray entryRowsHost = R"(
import TuvoCortivane
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 460
    height: 520
    visible: true
    required property var rows
    Column {
        x: 12; y: 12
        width: 436
        spacing: 6
        Repeater {
            model: rows
            delegate: EntryListRow {
                required property var modelData
                required property int index
                objectName: "row" + index
                width: 436
                rowState: modelData
            }
        }
    }
}
)";

// Adds a window to the state fixture. The rows shown come from addRow; the inherited single row
// state is not put into the list.
class EntryListRowViewTest : public EntryListRowStateTest
{
protected:
    void SetUp() override
    {
        EntryListRowStateTest::SetUp();
        // The project list is registered application-wide, so TearDown has to clear it before the
        // fixture's own projects object is destroyed.
        setAppProjects(&projects);
    }
    void TearDown() override { setAppProjects(nullptr); }

    // Rows share the fixture's collaborators and belong to owner, so the returned pointer must not
    // be deleted. The list is copied when it becomes an initial property, so a row added after
    // that would not be shown.
    EntryListRowState *addRow(const JournalEntry &entry)
    {
        auto *state = new EntryListRowState(EntryListRowState::Collaborators{projects, themes, collaboration,
                                                                             rig.clock, scripted.services()},
                                            &owner);
        state->setEntry(entry);
        states.append(QVariant::fromValue(static_cast<QObject *>(state)));
        return state;
    }

    // An item that is not found gives "<missing>", so a comparison fails with a readable message.
    QString text(int row, const char *name) const
    {
        QQuickItem *item = findVisualItem(findVisualItem(window, u"row"_s + QString::number(row)), QString::fromUtf8(name));
        return item ? item->property("text").toString() : u"<missing>"_s;
    }
    // Visibility includes that of the parents, and a missing item counts as not shown. A false
    // result therefore does not tell a hidden item from one that was never created.
    bool shown(int row, const char *name) const
    {
        QQuickItem *item = findVisualItem(findVisualItem(window, u"row"_s + QString::number(row)), QString::fromUtf8(name));
        return item && item->isVisible();
    }

    // Declared before the harness and so destroyed after it: the delegates go first, then the
    // states they refer to.
    QObject owner;
    QVariantList states;
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

TEST_F(EntryListRowViewTest, rowsShowProgressFailureSharingAndTheHoverButton)
{
    // Notes in progress since a minute ago: well within processing's usual time.
    JournalEntry pending = rowNote();
    pending.processingStatus = ProcessingStatus::pending;
    pending.timestamp = pending.updatedAt = rig.clock.now().addSecs(-60);
    JournalEntry transcribing = rowNote();
    transcribing.processingStatus = ProcessingStatus::processing;
    transcribing.processingStep = ProcessingStep::transcribing;
    transcribing.timestamp = transcribing.updatedAt = rig.clock.now().addSecs(-60);
    JournalEntry failed = failedNote(u"Hello there"_s);
    // A separate id keeps this row from matching the share set below; the other unshared rows are
    // given theirs for the same reason.
    failed.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E2"_s);
    JournalEntry arabic = rowNote(EntrySourceType::meeting);
    arabic.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E3"_s);
    arabic.title = u"اجتماع فريق التصميم الأسبوعي"_s;
    arabic.aiSummary = u"ناقش الفريق خطة الإطلاق."_s;
    // The one row that keeps the standard id, and so the only one that should carry the badge.
    JournalEntry shared = rowNote(EntrySourceType::text, u"Notes from the offsite"_s);
    collaboration.setSharedWithMe({rowShare(SharePermission::readOnly)});
    pending.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E4"_s);
    transcribing.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E5"_s);

    addRow(pending);
    addRow(transcribing);
    addRow(failed);
    addRow(shared);
    EntryListRowState *arabicRow = addRow(arabic);
    harness.engine().setInitialProperties({{u"rows"_s, states}});
    window = loadNoteViewHost(harness, folder, entryRowsHost);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(text(0, "entryRowProcessingLabel"), u"Preparing..."_s);
    EXPECT_TRUE(shown(0, "entryRowSpinner"));
    EXPECT_FALSE(shown(0, "entryRowPreview"));
    EXPECT_EQ(text(1, "entryRowProcessingLabel"), u"Transcribing audio..."_s);
    EXPECT_TRUE(shown(2, "entryRowFailureChip"));
    EXPECT_EQ(text(2, "entryRowFailureLabel"), u"Processing failed"_s);
    EXPECT_EQ(text(2, "entryRowFailureReason"), EntryFailure::forEntry(failed)->reason);
    EXPECT_FALSE(shown(2, "entryRowPreview"));
    EXPECT_TRUE(shown(3, "entryRowSharedBadge"));
    EXPECT_EQ(text(3, "entryRowSharedText"), u"Shared by Ada Lovelace"_s);
    EXPECT_EQ(findVisualItem(findVisualItem(window, u"row3"_s), u"entryRowSharedSymbol"_s)->property("name").toString(), u"lock"_s);
    EXPECT_FALSE(shown(4, "entryRowSharedBadge"));
    QQuickItem *arabicTitle = findVisualItem(findVisualItem(window, u"row4"_s), u"entryRowTitle"_s);
    EXPECT_EQ(arabicTitle->property("text").toString(), arabicRow->title());
    // The title is Arabic, yet it must line up with the titles of the other rows on the left.
    EXPECT_EQ(arabicTitle->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));

    QQuickItem *button = findVisualItem(findVisualItem(window, u"row4"_s), u"entryRowActionsButton"_s);
    ASSERT_NE(button, nullptr);
    // Transparency alone would leave the button clickable, so the test asks for it to be disabled
    // too until the pointer is over the row.
    EXPECT_EQ(button->opacity(), 0);
    EXPECT_FALSE(button->isEnabled()) << "no clicks while the pointer is elsewhere";
    EXPECT_FALSE(harness.saveGrab(u"entry-rows"_s).isEmpty());

    QQuickItem *arabicRowItem = findVisualItem(window, u"row4"_s);
    // Moves to a point inside the row, not onto the button, since hovering anywhere along the row
    // should bring the button up. The wait that follows leaves time for its opacity to reach 1.
    QTest::mouseMove(window, arabicRowItem->mapToScene(QPointF(200, arabicRowItem->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return button->opacity() == 1; }, 5000));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(harness.saveGrab(u"entry-rows-hover"_s).isEmpty());

    // The point is given in the button's own coordinates and mapped to the scene, as the mouse
    // event needs a window position.
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(11, 10)).toPoint());
    QObject *actions = findVisualItem(window, u"row4"_s)->property("actionsMenu").value<QObject *>();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return actions->property("opened").toBool(); }, 5000));
    EXPECT_EQ(actions->property("count").toInt(), 7) << "Copy, Share, -, Move to Project, Regenerate, -, Delete";
    EXPECT_FALSE(harness.saveGrab(u"entry-rows-menu"_s).isEmpty());
}


// A long project name in a row that also says who shared the note: the chip keeps to what the time and the
// badge leave, eliding its name, and stays inside the row's texts; a narrow row gives the chip up.
// A note the backend never finishes: its row turns still at ten minutes, in virtual time and without any input,
// and says what to do; a recording is offered Retry, a typed note that cannot be sent again is told to go.
TEST_F(EntryListRowViewTest, aNoteStillProcessingPastTheBoundRestsStillAndSaysWhatToDo)
{
    // Nine minutes have already passed for both notes, which leaves exactly one minute to the
    // ten-minute bound.
    const QDateTime began = rig.clock.now().addSecs(-9 * 60);
    JournalEntry recording = rowNote();
    recording.title.reset();
    recording.rawContent = u"\U0001F3A4 Processing voice note..."_s;
    recording.audioURL = u"9b2c1f00-0000-4000-8000-000000000001/recordings/e1.m4a"_s;
    recording.processingStatus = ProcessingStatus::processing;
    recording.processingStep = ProcessingStep::transcribing;
    recording.timestamp = recording.updatedAt = began;
    JournalEntry typed = rowNote(EntrySourceType::text, u"Notes from the offsite"_s);
    typed.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E2"_s);
    typed.processingStatus = ProcessingStatus::pending;
    typed.timestamp = typed.updatedAt = began;
    // Both notes have waited equally long and differ in what can be done: the one with a stored
    // recording can be sent again, the typed one cannot. The text on the row and the Retry item in
    // its menu have to agree on that.
    const struct
    {
        JournalEntry entry;
        QString stall;
        bool offersRetry;
    } cases[] = {
        {recording, u"Still processing after 10 minutes. Choose Retry in its actions to send it again."_s, true},
        {typed, u"Still processing after 10 minutes. It cannot be sent again: delete it from its actions."_s, false},
    };
    QList<EntryListRowState *> rows;
    for (const auto &c : cases)
        rows << addRow(c.entry);
    harness.engine().setInitialProperties({{u"rows"_s, states}});
    window = loadNoteViewHost(harness, folder, entryRowsHost);
    ASSERT_NE(window, nullptr);
    // Asks the state for its items afresh on each call, because the menu has to change once the
    // note stalls.
    const auto offersRetry = [](EntryListRowState *state) {
        const QList<EntryListRowItems::Item> items = state->itemList();
        return std::any_of(items.cbegin(), items.cend(),
                           [](const EntryListRowItems::Item &item) { return item.action == EntryListRowItems::Action::retry; });
    };

    // Before the bound both rows look like ordinary work in progress: a spinner, no advice and no
    // Retry, not even for the recording.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(shown(i, "entryRowSpinner")) << i;
        EXPECT_FALSE(shown(i, "entryRowStall")) << i;
        EXPECT_FALSE(offersRetry(rows[i])) << i;
    }
    // One timer to the bound, none per second.
    ASSERT_EQ(rig.clock.nextDueIn(), std::optional<Clock::Duration>(std::chrono::minutes(1)));
    // Tests both sides of the bound. At 9 minutes 59 seconds the note is still in progress; one
    // more second makes it exactly 10 minutes, which already counts as stalled.
    rig.clock.advance(std::chrono::seconds(59));
    EXPECT_FALSE(rows[0]->isStalled());
    rig.clock.advance(std::chrono::seconds(1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(rows[i]->isStalled()) << i;
        EXPECT_FALSE(shown(i, "entryRowSpinner")) << i << ": the spinner stopped";
        QQuickItem *symbol = findVisualItem(findVisualItem(window, u"row"_s + QString::number(i)), u"entryRowSymbol"_s);
        ASSERT_NE(symbol, nullptr);
        EXPECT_TRUE(symbol->isVisible()) << i;
        EXPECT_EQ(symbol->property("name").toString(), u"clock"_s) << i;
        EXPECT_TRUE(shown(i, "entryRowStall")) << i;
        EXPECT_EQ(text(i, "entryRowStall"), cases[i].stall) << i;
        EXPECT_EQ(offersRetry(rows[i]), cases[i].offersRetry) << i;
    }
    EXPECT_EQ(text(0, "entryRowProcessingLabel"), u"Transcribing audio..."_s) << "the capsule keeps its words";
    // Counts the frames the window draws when left alone. An animation still running, even one
    // that is out of sight, could keep it drawing, so the message lists what was running.
    const IdleFrames idle = framesWhileIdle(window, 1000, 300, 10000);
    EXPECT_EQ(idle.drawn, 0) << "a stalled note rests still: " << idle.running.join(u", "_s).toStdString();
    EXPECT_FALSE(harness.saveGrab(u"entry-rows-stalled"_s).isEmpty());

    // The offered item has to work as well: choosing Retry on the stalled recording reaches the
    // retry service exactly once.
    rows[0]->run(u"retry"_s);
    EXPECT_EQ(scripted.calls, QStringList{u"retry"_s});
}

TEST_F(EntryListRowViewTest, theProjectChipKeepsToTheRowAndGivesWayBeforeItOverlaps)
{
    // Signs a user in before the projects are loaded; the project in the reply below carries the
    // same user id.
    rig.service.publishSignedIn(BackendUser::fromJson(nlohmann::ordered_json{
        {"id", "9b2c1f00-0000-4000-8000-000000000001"}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    // The reply must be in place before load asks for it. Its lower-case id is the same UUID as
    // rowProjectA, which is how the filed note finds its project, and the name is far longer than
    // the chip has room for.
    rig.backend.on("GET", "/rest/v1/projects",
                   ScriptedReply::json(200, nlohmann::ordered_json::array({nlohmann::ordered_json{
                                                {"id", "aaaaaaaa-0000-4000-8000-0000000000aa"},
                                                {"user_id", "9b2c1f00-0000-4000-8000-000000000001"},
                                                {"name", "Website relaunch for the northern warehouse expansion and its suppliers"},
                                                {"keywords", nlohmann::ordered_json::array()},
                                                {"color", "#4A90E2"},
                                                {"emoji", "🚀"},
                                                {"is_hidden", false},
                                                {"created_at", "2026-02-01T08:12:45+00:00"},
                                                {"updated_at", "2026-04-18T19:03:07+00:00"}}})));
    runTask(projects.load());
    ASSERT_EQ(projects.count(), 1);
    JournalEntry filed = rowNote(EntrySourceType::text, u"Notes from the offsite"_s);
    filed.projectId = rowProjectA;
    collaboration.setSharedWithMe({rowShare(SharePermission::readOnly)});
    addRow(filed);
    harness.engine().setInitialProperties({{u"rows"_s, states}});
    window = loadNoteViewHost(harness, folder, entryRowsHost);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(harness.saveGrab(u"entry-row-long-project"_s).isEmpty());

    // Goes from the host's normal width to narrower ones. At 436 the chip has to be visible; at
    // 300 and 200 it may disappear, but if it stays it must still fit. The shared badge has to be
    // visible at all three.
    for (const int width : {436, 300, 200}) {
        QQuickItem *rowItem = findVisualItem(window, u"row0"_s);
        rowItem->setWidth(width);
        // A picture lays the rows out.
        (void)harness.grab();
        QQuickItem *chip = findVisualItem(rowItem, u"entryRowProjectChip"_s);
        QQuickItem *capsule = findVisualItem(rowItem, u"projectChipButton"_s);
        QQuickItem *badge = findVisualItem(rowItem, u"entryRowSharedBadge"_s);
        QQuickItem *title = findVisualItem(rowItem, u"entryRowTitle"_s);
        ASSERT_TRUE(chip && capsule && badge && title) << width;
        EXPECT_TRUE(badge->isVisible()) << width;
        // All edges are mapped into the row's coordinates before they are compared, because the
        // items have different parents. The half pixel added to each limit allows for fractional
        // layout positions.
        const double textsRight = title->mapToItem(rowItem, QPointF(title->width(), 0)).x();
        EXPECT_LE(badge->mapToItem(rowItem, QPointF(badge->width(), 0)).x(), textsRight + 0.5) << width;
        if (width == 436)
            EXPECT_TRUE(chip->isVisible()) << "a row with room keeps the chip";
        // A hidden chip cannot overlap anything, so the remaining checks apply only while it is
        // shown.
        if (!chip->isVisible())
            continue;
        const double capsuleRight = capsule->mapToItem(rowItem, QPointF(capsule->width(), 0)).x();
        EXPECT_LE(capsuleRight, badge->mapToItem(rowItem, QPointF(0, 0)).x() + 0.5) << width << ": the chip ends before the badge";
        // The name must report that it was cut; otherwise the chip could end before the badge
        // merely because the name was short.
        EXPECT_TRUE(findVisualItem(capsule, u"projectChipName"_s)->property("truncated").toBool()) << width;
    }
}

// Colour emoji in a row's title come from the colour font, through the app's one font setting.
TEST_F(EntryListRowViewTest, anEmojiInATitleIsDrawnInColour)
{
    // The font setting has to be installed before the window is loaded and its text laid out.
    AppFonts::install();
    JournalEntry titled = rowNote(EntrySourceType::text);
    titled.title = u"📊📊📊 Budget review"_s;
    titled.id = QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E9"_s);
    addRow(titled);
    harness.engine().setInitialProperties({{u"rows"_s, states}});
    window = loadNoteViewHost(harness, folder, entryRowsHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *title = findVisualItem(findVisualItem(window, u"row0"_s), u"entryRowTitle"_s);
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->property("text").toString().startsWith(u"📊"_s));
    const QImage picture = harness.grab();
    // The title's rectangle is clipped to the picture so that no pixel outside the image is read.
    // QRect's right and bottom are the last pixels inside it, which is why the loops below include
    // them.
    const QRect area = title->mapRectToScene(title->boundingRect()).toAlignedRect().intersected(picture.rect());
    int coloured = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Grey text and its smoothed edges have nearly equal channels and are not counted:
            // (90, 90, 90) differs by 0. A pixel such as (200, 60, 50) differs by 140 between red
            // and green and is.
            if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40)
                ++coloured;
        }
    // Asking for more than 30 such pixels keeps a few stray tinted ones from passing for a colour
    // emoji.
    EXPECT_GT(coloured, 30) << "the chart emoji has colour";
    EXPECT_FALSE(harness.saveGrab(u"entry-row-emoji"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
