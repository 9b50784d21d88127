/*
 * Checks which tabs a note has, what they are called and what each of them copies, without any
 * page or view. Most tests start from a filled note, take away or add fields, and compare the
 * titles or the result of a copy. Copying goes in two steps: copyAction() picks the text and
 * returns an action, or nothing when there is no text, and running that action fills the clipboard
 * and answers the message to show. The clipboard is shared by the whole process and keeps its
 * content between tests, so it is read right after a copy that must have run.
 */
#include "MacNoteTab.h"

#include "meetings/MeetingMetadata.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "tasks/ActionItemProposal.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Text and summary are both filled, so a test that needs a note without them has to clear them
// itself. The link and the artifacts are left unset.
JournalEntry noteOf(EntrySourceType type)
{
    JournalEntry note;
    note.id = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c1");
    note.sourceType = type;
    note.rawContent = QStringLiteral("What I said about the launch.");
    note.aiSummary = QStringLiteral("## Launch\n- Ship on **Friday**");
    return note;
}

// The kinds in "generating" are those still being made. They can bring in a tab although the note
// has no text for it yet.
QStringList titlesOf(const JournalEntry &note, const QList<ArtifactKind> &generating = {})
{
    QStringList titles;
    for (const MacNoteTab &tab : MacNoteTab::tabs(note, generating))
        titles.append(MacNoteTab::title(tab, note));
    return titles;
}

JournalTask taskOf(const QString &title, bool done)
{
    JournalTask task;
    task.title = title;
    task.isCompleted = done;
    return task;
}

ActionItemProposal proposalOf(const QString &title, ActionItemProposalStatus status)
{
    ActionItemProposal proposal;
    proposal.title = title;
    proposal.status = status;
    return proposal;
}

// Runs the tab's copy action; answers its message (empty when the tab has none).
QString runTabCopy(const MacNoteTab &tab, const JournalEntry &note, const std::optional<QString> &language = {},
             const QList<JournalTask> &tasks = {}, const std::optional<MeetingMetadata> &meeting = {},
             const QList<ActionItemProposal> &proposals = {})
{
    // Making the action and running it are kept together here, so the clipboard has changed by the
    // time this returns. Where nothing can be copied it is left as it was.
    const std::optional<MacNoteTab::CopyAction> action =
        MacNoteTab::copyAction(tab, note, language, tasks, meeting, proposals);
    return action ? (*action)() : QString();
}

QStringList tabTitles(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromUtf8(name));
    return result;
}

// Reads the plain text form. What an earlier copy left there is still returned if the latest one
// did nothing, so check the message first.
QString clipboardPlainText()
{
    return QGuiApplication::clipboard()->text();
}

TEST(MacNoteTab, tabsComeInTheirFixedOrder)
{
    JournalEntry typed = noteOf(EntrySourceType::text);
    typed.aiSummary.reset();
    // For a typed note a missing summary and an empty one both mean no tabs at all. A single space
    // is enough to bring them, because the summary is not trimmed for this check.
    EXPECT_TRUE(titlesOf(typed).isEmpty());
    typed.aiSummary = QString();
    EXPECT_TRUE(titlesOf(typed).isEmpty());
    typed.aiSummary = QStringLiteral(" ");
    EXPECT_EQ(titlesOf(typed), tabTitles({"Summary", "Tasks", "Original"}));

    JournalEntry voice = noteOf(EntrySourceType::voice);
    // The hand-off is set before the post and still comes last, so the order does not depend on
    // which field was filled first.
    voice.handoffBrief = QStringLiteral("Brief first");
    voice.linkedInPost = QStringLiteral("Post second");
    EXPECT_EQ(titlesOf(voice), tabTitles({"Summary", "Tasks", "Transcript", "LinkedIn", "Hand-off"}));

    // An artifact's text is trimmed before it counts, unlike the summary above: blank text gives
    // no tab. The same blank post gets its tab back while it is being made.
    voice.linkedInPost = QStringLiteral("  \n");
    EXPECT_EQ(titlesOf(voice), tabTitles({"Summary", "Tasks", "Transcript", "Hand-off"}));
    EXPECT_EQ(titlesOf(voice, {ArtifactKind::linkedIn}),
              tabTitles({"Summary", "Tasks", "Transcript", "LinkedIn", "Hand-off"}));

    voice.linkedInPost = QStringLiteral("Post");
    voice.emailDraft = QStringLiteral("Mail");
    voice.audioSummaryURL = QStringLiteral("user/summary.mp3");
    EXPECT_EQ(titlesOf(voice), tabTitles({"Summary", "Tasks", "Transcript", "LinkedIn", "Email", "Listen", "Hand-off"}));
}

TEST(MacNoteTab, titlesFollowTheSource)
{
    // A link changes the title of typed and claude notes from "Original" to "Source". Just the
    // meeting calls its tasks "Actions".
    const struct
    {
        EntrySourceType type;
        bool withLink;
        const char *tasks;
        const char *source;
    } cases[] = {{EntrySourceType::voice, false, "Tasks", "Transcript"},
                 {EntrySourceType::meeting, false, "Actions", "Transcript"},
                 {EntrySourceType::share, false, "Tasks", "Source"},
                 {EntrySourceType::ixa, false, "Tasks", "Conversation"},
                 {EntrySourceType::text, false, "Tasks", "Original"},
                 {EntrySourceType::text, true, "Tasks", "Source"},
                 {EntrySourceType::claude, false, "Tasks", "Original"},
                 {EntrySourceType::claude, true, "Tasks", "Source"}};
    for (const auto &c : cases) {
        JournalEntry note = noteOf(c.type);
        if (c.withLink)
            note.sourceURL = QStringLiteral("https://example.com/article");
        EXPECT_EQ(MacNoteTab::title(MacNoteTab::tasks(), note), QString::fromUtf8(c.tasks));
        EXPECT_EQ(MacNoteTab::title(MacNoteTab::source(), note), QString::fromUtf8(c.source));
    }
    // Two artifact tabs are equal when their kinds are, which is what lets a selected tab be
    // compared with a freshly made one.
    EXPECT_TRUE(MacNoteTab::artifact(ArtifactKind::email) == MacNoteTab::artifact(ArtifactKind::email));
    EXPECT_FALSE(MacNoteTab::artifact(ArtifactKind::email) == MacNoteTab::artifact(ArtifactKind::listen));
}

TEST(MacNoteTab, summaryCopiesTranslationSummaryOrNote)
{
    JournalEntry note = noteOf(EntrySourceType::voice);
    // Translations are stored under language codes, while the copy is asked for by language name,
    // so "Spanish" has to find "es". The French one is blank on purpose.
    note.translations = {{QStringLiteral("es"), QStringLiteral("## Lanzamiento")}, {QStringLiteral("fr"), QStringLiteral(" ")}};

    EXPECT_EQ(runTabCopy(MacNoteTab::summary(), note, QStringLiteral("Spanish")), QStringLiteral("Translation copied"));
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("Lanzamiento"));
    // A blank translation and a missing one both fall back to the summary, and the message names
    // what was really copied.
    EXPECT_EQ(runTabCopy(MacNoteTab::summary(), note, QStringLiteral("French")), QStringLiteral("Summary copied"));
    EXPECT_EQ(runTabCopy(MacNoteTab::summary(), note, QStringLiteral("German")), QStringLiteral("Summary copied"));
    // The clipboard owns this object, so it is read at once and not kept beyond the next copy.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The copy carries two forms of the same summary: HTML for rich editors, and plain text in
    // which the marks are gone and list items start with a bullet.
    EXPECT_EQ(data->html(), QStringLiteral("<meta charset=\"utf-8\"><h2>Launch</h2><ul><li>Ship on <strong>Friday</strong></li></ul>"));
    EXPECT_EQ(data->text(), QStringLiteral("Launch\n• Ship on Friday"));

    note.liveSummary = QStringLiteral("  ");
    // The blank live summary hides the stored one, as it does on the summary tab. Nothing is left
    // to copy from a summary, so the note's own text is used.
    const auto fromNote = MacNoteTab::summaryCopyText(note, std::nullopt);
    ASSERT_TRUE(fromNote) << "a blank live summary is not replaced by the stored one";
    // The second part of the pair says where the text came from, which is what tells "Note copied"
    // from "Summary copied".
    EXPECT_EQ(fromNote->second, SummaryCopyOrigin::note);
    EXPECT_EQ(runTabCopy(MacNoteTab::summary(), note), QStringLiteral("Note copied"));
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("What I said about the launch."));

    note.liveSummary.reset();
    note.aiSummary.reset();
    // With both summaries gone, clearing the text takes away the last source, so there is no
    // action at all and not one that copies an empty string.
    note.rawContent = QString();
    EXPECT_FALSE(MacNoteTab::copyAction(MacNoteTab::summary(), note, {}, {}, {}, {}))
        << "a placeholder note without a summary has nothing to copy";
}

TEST(MacNoteTab, tasksCopyTasksOrTheMeetingsProposals)
{
    JournalEntry note = noteOf(EntrySourceType::voice);
    EXPECT_FALSE(MacNoteTab::copyAction(MacNoteTab::tasks(), note, {}, {}, {}, {}));
    EXPECT_EQ(runTabCopy(MacNoteTab::tasks(), note, {}, {taskOf(QStringLiteral("Book room"), false), taskOf(QStringLiteral("Send deck"), true)}),
              QStringLiteral("Tasks copied"));
    // Done tasks stay in the list with a ticked box. The U+FE0E after it asks for the plain text
    // form of the sign, since many systems would draw it as a colour emoji.
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("☐ Book room\n☑\uFE0E Send deck"));

    JournalEntry meeting = noteOf(EntrySourceType::meeting);
    const QList<ActionItemProposal> proposals{proposalOf(QStringLiteral("One"), ActionItemProposalStatus::pending),
                                              proposalOf(QStringLiteral("Two"), ActionItemProposalStatus::dismissed),
                                              proposalOf(QStringLiteral("Three"), ActionItemProposalStatus::approved),
                                              proposalOf(QStringLiteral("Four"), ActionItemProposalStatus::pending)};
    EXPECT_EQ(runTabCopy(MacNoteTab::tasks(), meeting, {}, {}, {}, proposals), QStringLiteral("Actions copied"));
    // Just the dismissed proposal is left out and the order is kept. The approved one is copied,
    // although it does not add to the number on the tab.
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("• One\n• Three\n• Four"));
}

TEST(MacNoteTab, sourceCopiesSpeakersPartsOrText)
{
    JournalEntry meeting = noteOf(EntrySourceType::meeting);
    MeetingMetadata metadata;
    metadata.speakerSegments = QList<SpeakerSegment>{{QStringLiteral("Ana"), 0, 900, QStringLiteral("Hello.")},
                                                     {QStringLiteral("Ben"), 1000, 2000, QStringLiteral("Hi!")}};
    // The meeting has text of its own too, but speaker segments come first. Each gives one
    // paragraph with the speaker's name in front.
    EXPECT_EQ(runTabCopy(MacNoteTab::source(), meeting, {}, {}, metadata), QStringLiteral("Transcript copied"));
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("Ana: Hello.\n\nBen: Hi!"));

    JournalEntry typed = noteOf(EntrySourceType::text);
    typed.allRawContent = {QStringLiteral("First part"), QStringLiteral("Added later")};
    // The parts win over rawContent, which still holds a different text, and are joined with an
    // empty line.
    EXPECT_EQ(MacNoteTab::sourceCopyText(typed, std::nullopt), QStringLiteral("First part\n\nAdded later"));
    EXPECT_EQ(runTabCopy(MacNoteTab::source(), typed), QStringLiteral("Original copied"));
    // Without parts the single text is used as it stands.
    typed.allRawContent.clear();
    EXPECT_EQ(MacNoteTab::sourceCopyText(typed, std::nullopt), typed.rawContent);
    typed.rawContent = QStringLiteral("   ");
    // Three spaces count as no text, so the tab offers no action.
    EXPECT_FALSE(MacNoteTab::copyAction(MacNoteTab::source(), typed, {}, {}, {}, {}));
}

TEST(MacNoteTab, artifactsCopyTheirTextAndListenNothing)
{
    JournalEntry note = noteOf(EntrySourceType::voice);
    note.linkedInPost = QStringLiteral("\n  Big news  \n");
    note.emailDraft = QStringLiteral(" ");
    note.audioSummaryURL = QStringLiteral("user/summary.mp3");
    note.handoffBrief = QStringLiteral("Do the thing");
    EXPECT_EQ(runTabCopy(MacNoteTab::artifact(ArtifactKind::linkedIn), note), QStringLiteral("LinkedIn post copied"));
    // The spaces and line breaks around the post are cut off before it reaches the clipboard.
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("Big news"));
    EXPECT_FALSE(MacNoteTab::copyAction(MacNoteTab::artifact(ArtifactKind::email), note, {}, {}, {}, {}));
    // The audio is there, so the tab exists, but it has no text that could be copied.
    EXPECT_FALSE(MacNoteTab::copyAction(MacNoteTab::artifact(ArtifactKind::listen), note, {}, {}, {}, {}));
    EXPECT_EQ(runTabCopy(MacNoteTab::artifact(ArtifactKind::handoff), note), QStringLiteral("Brief copied"));
}

TEST(MacNoteTab, anActionCopiesTheTextItCapturedWhenItWasMade)
{
    JournalEntry note = noteOf(EntrySourceType::voice);
    note.handoffBrief = QStringLiteral("Old brief");
    // The action is made here and run later, with a change to the note in between. It has to carry
    // its own copy of the text: one that referred back to the note would copy "New brief", or read
    // a note that no longer exists.
    const std::optional<MacNoteTab::CopyAction> action =
        MacNoteTab::copyAction(MacNoteTab::artifact(ArtifactKind::handoff), note, {}, {}, {}, {});
    note.handoffBrief = QStringLiteral("New brief");
    ASSERT_TRUE(action);
    (*action)();
    EXPECT_EQ(clipboardPlainText(), QStringLiteral("Old brief"));
}

} // namespace
