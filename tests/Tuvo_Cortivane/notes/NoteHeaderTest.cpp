// The note page's header pieces over a scripted page model: the date row's text, the context chips and
// where their links may go, the error line's order, the failure block, the project chip, the share menu
// with the desktop's share choices, and offscreen renders of each (under test-output/).
#include "MacMeetingModel.h"
#include "MacNoteContextLineState.h"
#include "MacNoteDateRowState.h"
#include "MacNoteErrorLineState.h"
#include "MacNoteFailureBlockState.h"
#include "MacNoteProjectMenuState.h"
#include "MacNoteShareMenuState.h"
#include "NoteSharePicker.h"
#include "NoteTabsFixture.h"
#include "SafeLinkOpener.h"

#include "FakeThemeDataStore.h"
#include "assistant/HandoffPrompt.h"
#include "boards/BoardService.h"
#include "folders/FolderPickerMenu.h"
#include "folders/ThemeStore.h"
#include "notes/NoteDisplay.h"
#include "support/FireAndForget.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The metadata is taken by value because a coroutine copies such parameters into its frame; a
// reference could outlive what it refers to once the task is suspended.
QCoro::Task<std::optional<MeetingMetadata>> givenMetadata(std::optional<MeetingMetadata> metadata, QUuid)
{
    co_return metadata;
}

QCoro::Task<QList<ActionItemProposal>> noProposals(QUuid)
{
    co_return QList<ActionItemProposal>{};
}

QCoro::Task<std::optional<MeetingMetadata>> failedMetadata(QUuid)
{
    // The co_return below is never reached, yet it makes the function a coroutine. Without it the
    // exception would leave the plain call itself instead of being stored in the task and thrown
    // when awaited. Its text ends up in the error line.
    throw std::runtime_error("offline");
    co_return std::nullopt;
}

MeetingParticipant person(const QString &name, bool host = false)
{
    MeetingParticipant participant;
    participant.name = name;
    participant.isHost = host;
    return participant;
}

// Keeps the order of the chips, so comparing the result with a list checks their order as well as
// their wording.
QStringList chipTexts(const QVariantList &chips)
{
    QStringList texts;
    for (const QVariant &chip : chips)
        texts.append(chip.toMap().value(u"text"_s).toString());
    return texts;
}

QString chipTip(const QVariantList &chips, const QString &kind)
{
    for (const QVariant &chip : chips) {
        if (chip.toMap().value(u"kind"_s) == kind)
            return chip.toMap().value(u"tip"_s).toString();
    }
    // A visible marker instead of an empty string keeps a missing chip apart from a chip whose tip
    // is empty.
    return u"<none>"_s;
}

// Tests compare this with a single text/plain entry to prove that no richer format was put on the
// clipboard alongside the text.
QStringList clipboardFormats()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? data->formats() : QStringList();
}

// Adds a fixed clock, two folders in one project and a recording link opener to the base fixture.
// The signed-in user, the shares and the scripted calls come from the base; tests change them and
// then set the entry again, so that the page works from the new values.
class NoteHeaderTest : public NoteTabsTest
{
protected:
    NoteHeaderTest()
    {
        // With the clock held still, the label built by stamp and the one built by the code under
        // test refer to the same moment.
        clock.advanceTo(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
        themeData.stored = {ThemeSummary{folderA, projectA, u"Trips"_s, std::nullopt, 0},
                            ThemeSummary{folderB, projectA, u"Work"_s, std::nullopt, 1}};
        // The folder store is filled before a test body starts, because the project menu reads
        // folder names and entries from it.
        runTask(themes.refresh());
    }

    // A meeting model that loaded `metadata` (or failed to load).
    std::unique_ptr<MacMeetingModel> meetingWith(std::optional<MeetingMetadata> metadata, bool fails = false)
    {
        // The model gets its data through these functions, so a test decides what a load returns
        // or whether it throws.
        MacMeetingModel::Collaborators answers;
        if (fails)
            answers.fetchMetadata = failedMetadata;
        else
            answers.fetchMetadata = [metadata](QUuid id) { return givenMetadata(metadata, id); };
        answers.fetchProposals = noProposals;
        auto model = std::make_unique<MacMeetingModel>(answers);
        // Callers read the model right after this function returns, so the load, including a
        // failing one, has to be finished here.
        runTask(model->load(fixtureNoteId));
        return model;
    }

    // A note saved from the web page named in `text`.
    static JournalEntry linkNote(const QString &text)
    {
        JournalEntry entry = fixtureNote(EntrySourceType::share);
        entry.rawContent = text;
        // The content is held twice, as one string and as a list, and both are set so that they
        // agree.
        entry.allRawContent = {text};
        entry.sourceURL = text.section(u' ', -1);
        // Takes what follows the last space, so the address must come last in the text, with no
        // space after it.
        return JournalEntry::make(entry);
    }

    // Uses the same clock, English locale and UTC zone that the date row test passes to metaText,
    // so the expected text does not depend on the machine's settings.
    QString stamp(const JournalEntry &entry) const { return timestampLabel(entry, clock, QLocale(QLocale::English), u"UTC"_s); }

    QList<QUrl> launched;
    // Whether a program handles mail links; the desktop's launcher "opens" a mail link all the same.
    bool mailProgram = true;
    // The first function stands in for the desktop launcher: it notes the address and reports
    // success. The second says whether a scheme has a handler; it reads mailProgram at each call,
    // so a test can switch mail off at any point.
    SafeLinkOpener opener{[this](const QUrl &url) {
                              launched.append(url);
                              return true;
                          },
                          [this](const QString &scheme) { return scheme != u"mailto" || mailProgram; }};

    const QUuid projectA = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000AA"_s);
    const QUuid folderA = QUuid::fromString(u"F0000000-0000-4000-8000-0000000000F1"_s);
    const QUuid folderB = QUuid::fromString(u"F0000000-0000-4000-8000-0000000000F2"_s);
    FakeThemeDataStore themeData;
    BoardService boards;
    // Built from themeData and boards, so it must stay declared after them; members are
    // constructed in the order of declaration.
    ThemeStore themes{themeData, boards};
};

TEST_F(NoteHeaderTest, theDateRowSaysWhenAndHowLong)
{
    JournalEntry recorded = fixtureNote(EntrySourceType::voice);
    recorded.audioURL = u"user/recording.m4a"_s;
    MeetingMetadata zoom;
    zoom.platform = MeetingPlatform::zoom;
    // 4000 seconds is 66 minutes and 40 seconds. A meeting length stays in minutes and seconds and
    // shows as 66:40, while a recording of 3725 seconds rolls over into hours and shows as
    // 1:02:05.
    zoom.durationSeconds = 4000;
    MeetingMetadata unnamed;
    unnamed.durationSeconds = 65;
    const QString at = stamp(recorded);

    struct Case
    {
        const char *name;
        std::optional<double> audioDuration;
        std::optional<QString> audioURL;
        std::optional<MeetingMetadata> meeting;
        QString expected;
    };
    // The recording's length counts only when it is above zero and an audio address is stored; 65
    // seconds with an empty address leaves just the time stamp. Without a recording the meeting's
    // length is used. A known platform goes in front of the stamp, the length behind it.
    const QList<Case> cases{
        {"65 s recording", 65, u"user/a.m4a"_s, std::nullopt, at + u" · 1:05"_s},
        {"an hour and more", 3725, u"user/a.m4a"_s, std::nullopt, at + u" · 1:02:05"_s},
        {"a Zoom meeting without a recording length", std::nullopt, std::nullopt, zoom, u"Zoom · "_s + at + u" · 66:40"_s},
        {"the recording's length wins", 65, u"user/a.m4a"_s, zoom, u"Zoom · "_s + at + u" · 1:05"_s},
        {"a zero length", 0, u"user/a.m4a"_s, std::nullopt, at},
        {"no stored audio", 65, u""_s, std::nullopt, at},
        {"a meeting without a platform", std::nullopt, std::nullopt, unnamed, at + u" · 1:05"_s},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh copy, so fields set by one case do not reach the next.
        JournalEntry entry = recorded;
        entry.audioDuration = c.audioDuration;
        entry.audioURL = c.audioURL;
        EXPECT_EQ(MacNoteDateRowState::metaText(entry, c.meeting, clock, QLocale(QLocale::English), u"UTC"_s), c.expected)
            << c.name;
    }
}

TEST_F(NoteHeaderTest, contextChipsShowOnlyWhatTheyHaveToSay)
{
    EXPECT_EQ(MacNoteContextLineState::shortName(u"https://www.example.com/a?b"_s), u"example.com ↗"_s);
    EXPECT_EQ(MacNoteContextLineState::shortName(u"https://WWW.Example.com/a"_s), u"WWW.Example.com ↗"_s);
    EXPECT_EQ(MacNoteContextLineState::shortName(u"https://user@www.news.example:8443/x"_s), u"news.example ↗"_s);
    EXPECT_EQ(MacNoteContextLineState::shortName(u"mailto:someone@example.com"_s), u"mailto:someone@example.com ↗"_s);
    EXPECT_EQ(MacNoteContextLineState::initial(u"élodie"_s), u"É"_s);
    EXPECT_EQ(MacNoteContextLineState::initial(u"7 seas"_s), u"7"_s);
    // The emoji takes two UTF-16 units, so cutting after one QChar would leave half a character.
    EXPECT_EQ(MacNoteContextLineState::initial(u"😀 Joy"_s), u"😀"_s);
    EXPECT_EQ(MacNoteContextLineState::initial(QString()), QString());

    MacNoteContextLineState line;
    line.setLinkOpener(&opener);

    // A typed note: nothing.
    auto page = open(fixtureNote());
    line.setPageObject(page.get());
    EXPECT_TRUE(line.chips().isEmpty());

    // A link note.
    page->setEntry(linkNote(u"Worth reading https://www.example.com/story"_s));
    EXPECT_EQ(chipTexts(line.chips()), QStringList{u"example.com ↗"_s});
    // The chip shows the short name and the tip the full address, so the reader can see where the
    // link leads before following it.
    EXPECT_EQ(chipTip(line.chips(), u"source"_s), u"https://www.example.com/story"_s);
    line.activate(u"source"_s);
    EXPECT_EQ(launched, QList<QUrl>{QUrl(u"https://www.example.com/story"_s)});
    line.copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://www.example.com/story"_s);
    EXPECT_EQ(clipboardFormats(), QStringList{u"text/plain"_s});

    // A meeting: people, then the join link until the recording arrives.
    MeetingMetadata metadata;
    // The host is listed second on purpose: the people list must move hosts to the front, which
    // the check of its first entry relies on.
    metadata.participants = QList<MeetingParticipant>{person(u"zoe"_s), person(u"Ann"_s, true)};
    metadata.meetingURL = u"https://meet.example/abc"_s;
    auto meeting = meetingWith(metadata);
    page->setEntry(fixtureNote(EntrySourceType::meeting));
    line.setMeeting(meeting.get());
    EXPECT_EQ(chipTexts(line.chips()), (QStringList{u"2 people"_s, u"Join ↗"_s}));
    line.activate(u"people"_s);
    EXPECT_TRUE(line.showPeople());
    EXPECT_EQ(line.people().first().toMap().value(u"name"_s), u"Ann"_s) << "hosts first";
    EXPECT_EQ(line.people().last().toMap().value(u"initial"_s), u"Z"_s);
    metadata.participants = QList<MeetingParticipant>{person(u"Solo"_s)};
    metadata.audioURL = u"user/meeting.m4a"_s;
    // The assignment destroys the previous model before the line is given the new one, so the line
    // has to cope with a meeting that disappears between these two statements.
    meeting = meetingWith(metadata);
    line.setMeeting(meeting.get());
    EXPECT_EQ(chipTexts(line.chips()), QStringList{u"1 person"_s}) << "recorded: no join chip";

    // Shared with the user, view only; then with edit rights.
    SharedEntry share;
    // The share applies only if its id matches the open note and the signed-in user is not the
    // owner. No permission is set yet, and that reads as view only.
    share.entryId = fixtureNoteId;
    share.ownerEmail = u"owner@example.com"_s;
    sharedWithMe = {share};
    signedIn = fixtureReader;
    line.setMeeting(nullptr);
    page->setEntry(fixtureNote());
    EXPECT_EQ(chipTexts(line.chips()), QStringList{u"Shared by owner@example.com · view only"_s});
    // Edit rights remove the "view only" ending, and clearing the owner's address on the next line
    // brings in the "Unknown" wording.
    sharedWithMe.first().permissions = SharePermission::canEdit;
    sharedWithMe.first().ownerEmail.reset();
    page->setEntry(fixtureNote());
    EXPECT_EQ(chipTexts(line.chips()), QStringList{u"Shared by Unknown"_s});

    // The owner's own sharing; a collaborator never sees it.
    page->sharing().setPublicShareLink(PublicShareService::ShareLinkInfo{QUrl(u"https://tuvo.example/s/1"_s), std::nullopt});
    EntryCollaborator first;
    first.fullName = u"Bea"_s;
    EntryCollaborator second;
    second.username = u"cal"_s;
    page->sharing().setEntryCollaborators({first, second});
    EXPECT_FALSE(chipTexts(line.chips()).contains(u"Public link"_s));
    // The action is called by its id although no such chip is shown. No sheet may open, so the
    // rule has to hold in activate itself and not just in the list of chips.
    line.activate(u"publicLink"_s);
    EXPECT_EQ(page->sheets().activeActionSheet(), std::nullopt);
    // The link and the collaborators set above are still on the page. Switching back to the owner
    // is enough to make both chips appear, without setting them again.
    sharedWithMe.clear();
    signedIn = fixtureOwner;
    page->setEntry(fixtureNote());
    EXPECT_EQ(chipTexts(line.chips()), (QStringList{u"Public link"_s, u"Shared with 2"_s}));
    // A collaborator is listed by full name, or by user name with an @ in front when there is no
    // full name.
    EXPECT_EQ(chipTip(line.chips(), u"sharedWith"_s), u"Shared with Bea, @cal."_s);
    line.activate(u"publicLink"_s);
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::shareLink);
    line.activate(u"sharedWith"_s);
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::shareCollaborator);
}

TEST_F(NoteHeaderTest, aChipOpensOnlyWebLinks)
{
    MacNoteContextLineState line;
    line.setLinkOpener(&opener);
    auto page = open(fixtureNote(EntrySourceType::meeting));
    line.setPageObject(page.get());
    // None of these schemes is a web address. The chip and its tip still appear, but activating it
    // must hand nothing to the launcher, which the empty list after the loop confirms.
    for (const QString &address : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://host/share"_s}) {
        MeetingMetadata metadata;
        metadata.meetingURL = address;
        auto meeting = meetingWith(metadata);
        line.setMeeting(meeting.get());
        EXPECT_EQ(chipTexts(line.chips()), QStringList{u"Join ↗"_s}) << "the chip still shows";
        EXPECT_EQ(chipTip(line.chips(), u"join"_s), QUrl(address).toString(QUrl::FullyEncoded));
        line.activate(u"join"_s);
    }
    EXPECT_TRUE(launched.isEmpty());

    // A link that does not parse, or an empty one, gives no chip.
    for (const QString &address : {QString(), u"http://exa mple.com"_s}) {
        // An empty address and one with a space in its host, which QUrl treats as invalid, are
        // both handled like a meeting without a link.
        MeetingMetadata metadata;
        metadata.meetingURL = address;
        auto meeting = meetingWith(metadata);
        line.setMeeting(meeting.get());
        EXPECT_TRUE(line.chips().isEmpty()) << address.toStdString();
    }
}

TEST_F(NoteHeaderTest, theErrorLineShowsTheFirstPresentMessage)
{
    auto page = open(fixtureNote());
    // The load fails with "offline", and the line puts its own wording in front of that text. This
    // is the message left when nothing ranks above it.
    auto meeting = meetingWith(std::nullopt, true);
    MacNoteErrorLineState line;
    line.setPageObject(page.get());
    EXPECT_FALSE(line.hasMessage());
    line.setMeeting(meeting.get());
    EXPECT_EQ(line.message(), u"Couldn't load meeting details: offline"_s);
    EXPECT_FALSE(line.canDismiss());

    page->links().setEntryReferenceError(u"links"_s);
    page->autosave().setManualEntryError(u"manual"_s);
    // Three messages exist at this point: the failed meeting load, the link error and the manual
    // entry error. The manual one is shown ahead of the other two, although it was set last.
    EXPECT_EQ(line.message(), u"manual"_s);
    // An empty string is still a set value, so it takes the line over with an empty message. What
    // decides is whether a banner is present, not what it says.
    page->setTopBanner(QString());
    EXPECT_EQ(line.message(), QString()) << "an empty banner still wins";
    EXPECT_TRUE(line.canDismiss());

    // Dismiss lets the next message through at once, and that one cannot be dismissed here.
    QSignalSpy changes(&line, &MacNoteErrorLineState::contentChanged);
    line.dismiss();
    // Dismissing has to remove the banner altogether; replacing it with an empty string would keep
    // hiding the messages below.
    EXPECT_EQ(page->sheets().topBanner(), std::nullopt);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(line.message(), u"manual"_s);
    EXPECT_FALSE(line.canDismiss());
}

TEST_F(NoteHeaderTest, theFailureBlockOffersTheRemedyToTheOwnerOnly)
{
    using Remedy = EntryFailure::Remedy;
    // The second argument says whether the user may act on the note. With false, each of the three
    // remedies gives an empty action, so no button is offered.
    EXPECT_EQ(MacNoteFailureBlockState::action(Remedy::retry(EntryRetryRoute::processing), true), u"retry"_s);
    EXPECT_EQ(MacNoteFailureBlockState::retryTip(Remedy::retry(EntryRetryRoute::processing)), u"Process the note again"_s);
    EXPECT_EQ(MacNoteFailureBlockState::retryTip(Remedy::retry(EntryRetryRoute::transcription)),
              u"Transcribe the recording again"_s);
    EXPECT_EQ(MacNoteFailureBlockState::action(Remedy::deleteEntry(), true), u"delete"_s);
    EXPECT_EQ(MacNoteFailureBlockState::action(Remedy::none(), true), QString());
    for (const Remedy &remedy : {Remedy::retry(EntryRetryRoute::processing), Remedy::deleteEntry(), Remedy::none()})
        EXPECT_EQ(MacNoteFailureBlockState::action(remedy, false), QString());

    // An untitled typed note is processed again.
    JournalEntry failed = fixtureNote(EntrySourceType::text, ProcessingStatus::failed);
    // The title is taken out after the fixture is built, and the entry then goes through make
    // again so that it is rebuilt from the changed fields.
    failed.title.reset();
    failed = JournalEntry::make(failed);
    auto page = open(failed);
    MacNoteFailureBlockState block;
    block.setPageObject(page.get());
    ASSERT_TRUE(block.hasFailure());
    EXPECT_FALSE(block.headline().isEmpty());
    EXPECT_EQ(block.action(), u"retry"_s);
    // The running state is set by hand, so no real retry is needed. The count of scripted calls
    // then shows that retry returned without asking the service.
    page->sheets().setIsRetrying(true);
    EXPECT_TRUE(block.isRetrying());
    const int callsBefore = script->calls.size();
    block.retry();
    EXPECT_EQ(script->calls.size(), callsBefore) << "no retry while one runs";
    signedIn = fixtureReader;
    page->setEntry(failed);
    // The same failed note, opened by a reader, offers no action. The entry is set again so that
    // the page takes in the changed user.
    EXPECT_EQ(block.action(), QString());

    page->setEntry(fixtureNote());
    EXPECT_FALSE(block.hasFailure());
}

TEST_F(NoteHeaderTest, theProjectChipNamesTheProjectAndFolder)
{
    Project project;
    project.id = projectA;
    project.name = u"Garden"_s;
    // The spaces around the emoji are deliberate: the menu must trim them, as the later comparison
    // with the bare emoji shows.
    project.emoji = u" 🌱 "_s;
    JournalEntry entry = fixtureNote();
    entry.projectId = projectA;
    entry.themeId = folderB;

    MacNoteProjectMenuState menu(themes);
    QSignalSpy changeProject(&menu, &MacNoteProjectMenuState::changeProjectRequested);

    // No project, projects loaded.
    auto page = open(fixtureNote());
    menu.setPageObject(page.get());
    EXPECT_FALSE(menu.filed());
    EXPECT_EQ(menu.iconSymbol(), u"folder.badge.plus"_s);
    EXPECT_EQ(menu.placeholderTitle(), u"Add to project"_s);
    EXPECT_EQ(menu.changeProjectTitle(), u"Add to Project…"_s);
    EXPECT_EQ(menu.helpText(), u"Add this note to a project"_s);
    EXPECT_FALSE(menu.showsFolderMenu());

    // A project named while the projects load.
    Gate loading = script->hold(u"fetchProjects"_s);
    // The gate above holds the fetch open, so the state between "has a project id" and "knows its
    // name" can be observed. The list must be in place before the gate is released.
    projects = {project};
    page->setEntry(entry);
    // The load is started without waiting for it; waiting here would never end, because the gate
    // is released further down.
    fireAndForget(page->projects().loadProjects(), u"test"_s);
    EXPECT_TRUE(menu.isResolvingProject());
    EXPECT_TRUE(menu.filed());
    EXPECT_EQ(menu.iconSymbol(), u"folder"_s);
    EXPECT_EQ(menu.placeholderTitle(), u"Project"_s);
    EXPECT_EQ(menu.changeProjectTitle(), u"Change Project…"_s);
    EXPECT_EQ(menu.helpText(), u"Change project or folder"_s);
    EXPECT_TRUE(menu.showsFolderMenu());

    // Filed in a project and a folder.
    loading.release();
    EXPECT_FALSE(menu.isResolvingProject());
    EXPECT_EQ(menu.iconEmoji(), u"🌱"_s);
    EXPECT_EQ(menu.projectName(), u"Garden"_s);
    EXPECT_EQ(menu.folderName(), u"Work"_s);
    const QVariantList folders = menu.folderPicker().entries();
    // "Unsorted" comes first, followed by the two folders that the fixture stored for this
    // project.
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders.first().toMap().value(u"title"_s), u"Unsorted"_s);
    EXPECT_FALSE(menu.folderPicker().allowCreate());

    // "Unsorted" takes the note out of its folder, not out of its project.
    menu.folderPicker().choose(QString());
    // The move runs asynchronously, so the entry and the recorded call are checked only once
    // pending work is done. An empty id stands for no folder and is sent to the service as "none".
    settle();
    EXPECT_EQ(page->entry().themeId, std::nullopt);
    EXPECT_EQ(page->entry().projectId, projectA);
    EXPECT_EQ(script->callsOf(u"moveEntryToTheme"_s), QStringList{u"moveEntryToTheme "_s + lowerText(fixtureNoteId) + u" none"_s});

    // Without rights: no chevron and no menu, the tip stays.
    menu.changeProject();
    EXPECT_EQ(changeProject.count(), 1);
    // After this neither changing the project nor choosing a folder has an effect: the signal
    // count stays at 1 and the folder stays unset. The check sits in the methods, so hiding the
    // chevron is not what stops them.
    menu.setCanModify(false);
    menu.changeProject();
    menu.moveToFolder(lowerText(folderA));
    EXPECT_EQ(changeProject.count(), 1);
    EXPECT_EQ(page->entry().themeId, std::nullopt);
    EXPECT_EQ(menu.helpText(), u"Change project or folder"_s);

    // A plain-letter emoji falls back to the folder symbol; a project missing after loading is "not filed".
    project.emoji = u"AB"_s;
    projects = {project};
    // A new page is opened so that it loads the changed project list, instead of keeping the one
    // the first page already holds.
    auto lettered = open(entry);
    runTask(lettered->projects().loadProjects());
    menu.setPageObject(lettered.get());
    EXPECT_EQ(menu.projectName(), u"Garden"_s);
    EXPECT_EQ(menu.iconEmoji(), QString());
    EXPECT_EQ(menu.iconSymbol(), u"folder"_s);
    // The entry still carries its project id, but a finished load without that project counts as
    // not filed, unlike the time during loading, when the id alone was enough.
    projects.clear();
    auto missing = open(entry);
    runTask(missing->projects().loadProjects());
    menu.setPageObject(missing.get());
    EXPECT_FALSE(menu.filed());
    EXPECT_EQ(menu.placeholderTitle(), u"Add to project"_s);
    EXPECT_TRUE(menu.showsFolderMenu()) << "the store still has folders for the id";
}

TEST_F(NoteHeaderTest, theShareMenuSectionsFollowTheNoteAndTheUser)
{
    MacNoteShareMenuState menu;
    QSignalSpy toasts(&menu, &MacNoteShareMenuState::toast);
    QSignalSpy shares(&menu, &MacNoteShareMenuState::shareRequested);
    auto page = open(fixtureNote());
    menu.setPageObject(page.get());
    menu.setTabNoun(u"Summary"_s);

    // An owned typed note, no copy for the tab.
    EXPECT_EQ(menu.itemIds(), (QStringList{u"shareWholeNote"_s, u"-"_s, u"shareLink"_s, u"invite"_s}));

    // With the tab's copy, and a meeting with a summary: the prompt is offered.
    menu.setCopyTab([] { return u"Summary copied"_s; });
    // Together with the copy function above, this adds the two tab items at the top; their titles
    // are built from the tab noun.
    menu.setTabText([] { return u"The tab"_s; });
    page->setEntry(fixtureNote(EntrySourceType::meeting));
    EXPECT_EQ(menu.itemIds(), (QStringList{u"copyTab"_s, u"shareTab"_s, u"shareWholeNote"_s, u"-"_s, u"copyPrompt"_s, u"-"_s,
                                           u"shareLink"_s, u"invite"_s}));
    EXPECT_EQ(menu.items().first().toMap().value(u"title"_s), u"Copy Summary"_s);
    EXPECT_EQ(menu.items().at(1).toMap().value(u"title"_s), u"Share Summary…"_s);

    // A meeting whose summary is blank and whose text is still a placeholder: no prompt.
    JournalEntry pending = fixtureNote(EntrySourceType::meeting);
    // A summary made of spaces counts as missing, and the waiting text does not count as content,
    // so there is nothing to build a prompt from.
    pending.aiSummary = u"  "_s;
    pending.rawContent = u"Waiting for notetaker…"_s;
    page->setEntry(JournalEntry::make(pending));
    EXPECT_FALSE(menu.itemIds().contains(u"copyPrompt"_s));

    // Someone else's note shared with the user: the first section only.
    signedIn = fixtureReader;
    // The user is changed first and the entry set afterwards; the link, invitation and prompt
    // items then disappear together with their separators.
    page->setEntry(fixtureNote(EntrySourceType::meeting));
    EXPECT_EQ(menu.itemIds(), (QStringList{u"copyTab"_s, u"shareTab"_s, u"shareWholeNote"_s}));
    signedIn = fixtureOwner;

    menu.run(u"copyTab"_s);
    // takeFirst also removes the signal from the spy, so the next check cannot pass on an older
    // one.
    EXPECT_EQ(toasts.takeFirst().first().toString(), u"Summary copied"_s);
    menu.run(u"shareTab"_s);
    EXPECT_EQ(shares.takeFirst().first().toString(), u"The tab"_s);
    menu.run(u"shareWholeNote"_s);
    // The whole note is shared as Markdown with its title as the first heading, whereas sharing
    // the tab sends exactly what the tab's function returns.
    EXPECT_TRUE(shares.takeFirst().first().toString().startsWith(u"# Planning"_s));
    menu.run(u"shareLink"_s);
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::shareLink);
    menu.run(u"invite"_s);
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::shareCollaborator);
}

TEST_F(NoteHeaderTest, copyAsPromptPutsThePromptOnTheClipboardAsPlainTextOnly)
{
    JournalEntry meeting = fixtureNote(EntrySourceType::meeting);
    meeting.aiSummary = u"  Decided to ship.  \n"_s;
    auto page = open(JournalEntry::make(meeting));
    MacNoteShareMenuState menu;
    QSignalSpy toasts(&menu, &MacNoteShareMenuState::toast);
    menu.setPageObject(page.get());
    // The clipboard gets a known text first, so a run that copies nothing cannot pass because of
    // content left by another test.
    QGuiApplication::clipboard()->setText(u"old"_s);

    menu.run(u"copyPrompt"_s);
    const QString copied = QGuiApplication::clipboard()->text();
    // The first comparison ties the menu to the shared prompt builder; the second fixes the exact
    // wording, so a change in the builder is noticed too. The spaces and the line break around the
    // summary are gone.
    EXPECT_EQ(copied, HandoffPrompt::notePrompt(page->entry()).trimmed());
    EXPECT_EQ(copied, u"# Planning\n\nDecided to ship.\n\nThe full note is in Tuvo, id aaaaaaaa-0000-4000-8000-0000000000a1."_s);
    EXPECT_EQ(clipboardFormats(), QStringList{u"text/plain"_s});
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().first().toString(), u"Prompt copied"_s);

    // Not offered, not done.
    QGuiApplication::clipboard()->setText(u"old"_s);
    page->setEntry(fixtureNote());
    // The item is not offered for a typed note, so running it by id must leave the clipboard
    // alone.
    menu.run(u"copyPrompt"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"old"_s);
}

// Share → Email where the portal does not answer and no mail program takes the mail link: said, not silent.
TEST_F(NoteHeaderTest, ShareEmailOverAHandOffThatOpensNothingSaysSo)
{
    NoteSharePicker picker;
    picker.setLinkOpener(&opener);
    QSignalSpy failures(&picker, &NoteSharePicker::failed);
    // Watches the opener's own failure signal, so a second message for the same failed attempt
    // would be caught.
    QSignalSpy saidElsewhere(&opener, &SafeLinkOpener::notOpened);
    picker.setText(u"Plan"_s);
    // Answers at once that no compose window opened, which sends the picker on to the mail link.
    // With mailProgram off that way is closed as well, and one failure message is left as the
    // result.
    picker.setComposeEmail([](const QString &, std::function<void(bool)> done) { done(false); });
    mailProgram = false;

    picker.email();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), u"Couldn't open a new e-mail. Check that a mail program is set up."_s);
    EXPECT_TRUE(launched.isEmpty()) << "a mail link nobody handles was handed on as if opened";
    EXPECT_EQ(saidElsewhere.size(), 0) << "said twice";
}

TEST_F(NoteHeaderTest, theShareChoicesCopyMailOrSave)
{
    NoteSharePicker picker;
    picker.setLinkOpener(&opener);
    QSignalSpy failures(&picker, &NoteSharePicker::failed);
    // The characters #, &, ? and the line break have a meaning of their own in a URL; if the mail
    // link did not encode them, the body would be cut short or split.
    picker.setText(u"# Plan & more?\nline two"_s);

    picker.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"# Plan & more?\nline two"_s);

    // The portal's compose window when there is one; else a mail draft without an address.
    QStringList portalBodies;
    bool portalOpens = true;
    // Captures portalOpens by reference, so the same function first reports success and later
    // failure. The first e-mail must therefore launch no link, the second exactly one.
    picker.setComposeEmail([&](const QString &body, std::function<void(bool)> done) {
        portalBodies.append(body);
        done(portalOpens);
    });
    picker.email();
    EXPECT_EQ(portalBodies, QStringList{u"# Plan & more?\nline two"_s});
    EXPECT_TRUE(launched.isEmpty());
    portalOpens = false;
    picker.email();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.first().scheme(), u"mailto"_s);
    // An empty path means the draft has no recipient; the user fills it in.
    EXPECT_EQ(launched.first().path(), QString());
    EXPECT_EQ(QUrlQuery(launched.first()).queryItemValue(u"body"_s, QUrl::FullyDecoded), u"# Plan & more?\nline two"_s);
    EXPECT_TRUE(failures.isEmpty());

    // Saved as a file, off the user-interface thread; a folder that is not there says so.
    QSignalSpy saved(&picker, &NoteSharePicker::saved);
    const QString path = folder.filePath(u"Plan.md"_s);
    picker.saveAs(QUrl::fromLocalFile(path));
    // The file is written on another thread, so it can be read only after saved has been emitted.
    ASSERT_TRUE(saved.wait(10000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"# Plan & more?\nline two"_s);
    // The folder is not created on the way: the save fails and the reason follows a fixed opening.
    picker.saveAs(QUrl::fromLocalFile(folder.filePath(u"missing/Plan.md"_s)));
    ASSERT_TRUE(failures.wait(10000));
    EXPECT_TRUE(failures.first().first().toString().startsWith(u"Couldn't save the note: "_s));

    // Slashes and backslashes become spaces and the ends are trimmed, so the name cannot lead into
    // another folder. A name with nothing usable left, such as dots and slashes or just spaces,
    // becomes "Note.md".
    EXPECT_EQ(NoteSharePicker::markdownFileName(u" a/b\\c "_s), u"a b c.md"_s);
    EXPECT_EQ(NoteSharePicker::markdownFileName(u"../.."_s), u"Note.md"_s);
    EXPECT_EQ(NoteSharePicker::markdownFileName(u"   "_s), u"Note.md"_s);
}


// "Save as…" is a save dialog: its button says "Save", it starts in the Documents folder and names the
// file after the note.
TEST_F(NoteHeaderTest, saveAsIsASaveDialogInDocumentsNamedAfterTheNote)
{
    const QByteArray qml = "import TuvoCortivane\nimport TuvoCortivane.SharePicker\nimport TuvoCortivane.Notes\nimport QtQuick\n"
                           "import QtQuick.Controls\n"
                           "ApplicationWindow {\n width: 900\n height: 640\n visible: true\n"
                           " NoteSharePicker { id: picker; fileName: \"Weekly plan.md\" }\n"
                           " NoteSaveDialog { objectName: \"saveDialog\"; picker: picker }\n}\n";
    // Loads its own window, as the dialog needs only a picker with a file name and no note page.
    QQuickWindow *shownWindow = loadNoteViewHost(harness, folder, qml);
    ASSERT_NE(shownWindow, nullptr);
    QObject *dialog = harness.find(u"saveDialog"_s);
    ASSERT_NE(dialog, nullptr);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(documents));
    EXPECT_EQ(dialog->property("selectedFile").toUrl(),
              QUrl::fromLocalFile(QDir(documents).filePath(u"Weekly plan.md"_s)));
    QMetaObject::invokeMethod(dialog, "open");
    QStringList buttons;
    // The dialog's buttons are items inside the window and may appear late, so the tree is walked
    // again on each try. Invisible items are skipped together with their children, and the list is
    // cleared first so that it reflects the latest walk; on failure it is printed.
    ASSERT_TRUE(test::waitUntil([&] {
        buttons.clear();
        QList<QQuickItem *> pending{shownWindow->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *each = pending.takeLast();
            if (!each->isVisible())
                continue;
            if (each->inherits("QQuickAbstractButton"))
                buttons.append(each->property("text").toString());
            pending += each->childItems();
        }
        return buttons.contains(u"Save"_s);
    }, 10000)) << buttons.join(u", "_s).toStdString();
    // A file dialog in open mode would label its button "Open", so its absence confirms the save
    // mode.
    EXPECT_FALSE(buttons.contains(u"Open"_s));
    render(u"note-save-dialog"_s);
    QMetaObject::invokeMethod(dialog, "close");
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A fragment that show places in a host window. The names notePage and noteMeeting are resolved
// from outside it, and noteMeeting must be set on the root context before the fragment is loaded.
const QByteArray headerBody = R"(
    Column {
        x: 20; y: 16; width: parent.width - 40
        spacing: 12
        MacNoteFailureBlock { objectName: "failure"; width: parent.width; page: notePage }
        MacNoteDateRow {
            objectName: "dateRow"
            width: parent.width
            text: dateState.metaText
            symbol: "waveform"
            accessory: Component { MacNoteProjectMenu { page: notePage } }
            MacNoteDateRowState { id: dateState; page: notePage; meeting: noteMeeting }
        }
        MacNoteContextLine { objectName: "context"; width: parent.width; page: notePage; meeting: noteMeeting }
        MacNoteErrorLine { objectName: "errors"; width: parent.width; page: notePage; meeting: noteMeeting }
        MacNoteShareMenu {
            objectName: "share"
            page: notePage
            tabNoun: "Summary"
            copyTab: function() { return "Summary copied" }
            tabText: function() { return "The summary" }
        }
    }
)";

TEST_F(NoteHeaderTest, rendersTheHeaderPieces)
{
    // One entry is given everything the header can show: a web source, a failed status, a
    // recording and, further down, a meeting with people and a sharing link.
    JournalEntry failed = linkNote(u"Worth reading https://www.example.com/story"_s);
    failed.processingStatus = ProcessingStatus::failed;
    failed.audioURL = u"user/a.m4a"_s;
    failed.audioDuration = 3725;
    auto page = open(JournalEntry::make(failed));
    MeetingMetadata metadata;
    metadata.platform = MeetingPlatform::zoom;
    metadata.participants = QList<MeetingParticipant>{person(u"Ann"_s, true), person(u"bo"_s)};
    metadata.meetingURL = u"https://meet.example/abc"_s;
    auto meeting = meetingWith(metadata);
    page->sharing().setPublicShareLink(PublicShareService::ShareLinkInfo{QUrl(u"https://tuvo.example/s/1"_s), std::nullopt});
    EntryCollaborator bea;
    bea.fullName = u"Bea"_s;
    page->sharing().setEntryCollaborators({bea});
    page->setTopBanner(u"Couldn't retry: the connection was lost."_s);
    // A second message waits behind the banner, so dismissing the banner has something to reveal.
    page->projects().setProjectError(u"Couldn't move to folder: offline"_s);
    // Set before show, because the bindings in the fragment read the name as soon as they are
    // created.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, meeting.get());
    ASSERT_NE(show(page, headerBody, 560, 300), nullptr);

    EXPECT_TRUE(shown(u"failureRetry"_s));
    EXPECT_TRUE(text(u"dateRowText"_s).startsWith(u"Zoom · "_s));
    EXPECT_TRUE(text(u"dateRowText"_s).endsWith(u" · 1:02:05"_s));
    EXPECT_TRUE(shown(u"contextChip_source"_s));
    EXPECT_TRUE(shown(u"contextChip_people"_s));
    EXPECT_TRUE(shown(u"contextChip_sharedWith"_s));
    EXPECT_EQ(text(u"errorLineMessage"_s), u"Couldn't retry: the connection was lost."_s);
    EXPECT_TRUE(shown(u"errorLineDismiss"_s));
    render(u"note-header"_s);

    // Dismiss shows the next message, which stays.
    QMetaObject::invokeMethod(findVisualItem(window, u"errorLineDismiss"_s), "clicked");
    // The project error takes the banner's place at once. It has no dismiss button, since that
    // belongs to the banner.
    EXPECT_EQ(text(u"errorLineMessage"_s), u"Couldn't move to folder: offline"_s);
    EXPECT_FALSE(shown(u"errorLineDismiss"_s));

    // The people popover.
    QMetaObject::invokeMethod(findVisualItem(window, u"contextChip_people"_s), "clicked");
    ASSERT_TRUE(test::waitUntil([this] { return shown(u"peopleList"_s); }, 5000));
    render(u"note-header-people"_s);
    auto *context = qobject_cast<MacNoteContextLineState *>(stateOf(u"context"_s, "lineState"));
    ASSERT_NE(context, nullptr);
    // Closes the popover through the state object, which also shows that the popover follows
    // showPeople in both directions.
    context->setShowPeople(false);
    ASSERT_TRUE(test::waitUntil([this] { return !shown(u"peopleList"_s); }, 5000));

    // Retrying: spinner, disabled.
    page->sheets().setIsRetrying(true);
    // The button stays in view but is disabled while the retry runs, and its label changes.
    EXPECT_FALSE(findVisualItem(window, u"failureRetry"_s)->isEnabled());
    EXPECT_EQ(text(u"failureRetryLabel"_s), u"Retrying…"_s);

    // The share menu and its choices.
    QObject *share = harness.find(u"share"_s);
    ASSERT_NE(share, nullptr);
    QObject *menu = share->property("menu").value<QObject *>();
    QMetaObject::invokeMethod(share, "clicked");
    // The popup opens with a transition, so its items are checked after opened turns true.
    ASSERT_TRUE(test::waitUntil([menu] { return menu->property("opened").toBool(); }, 5000));
    EXPECT_TRUE(shown(u"shareItem_copyTab"_s));
    EXPECT_TRUE(shown(u"shareItem_invite"_s));
    render(u"note-share-menu"_s);
    QMetaObject::invokeMethod(menu, "close");
    QObject *choices = share->property("sharePicker").value<QObject *>();
    auto *state = qobject_cast<MacNoteShareMenuState *>(share->property("menuState").value<QObject *>());
    ASSERT_NE(state, nullptr);
    // Runs the item through the state object instead of a click; the share request it raises must
    // open the desktop choices.
    state->run(u"shareWholeNote"_s);
    ASSERT_TRUE(test::waitUntil([choices] { return choices->property("opened").toBool(); }, 5000));
    EXPECT_TRUE(shown(u"shareEmail"_s));
    render(u"note-share-choices"_s);
    QMetaObject::invokeMethod(choices, "close");

    // A narrow header: the accessory moves below the text, the chips wrap.
    window->setWidth(300);
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions, so they are sent explicitly. Items
    // replaced by the new layout are then gone before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    render(u"note-header-narrow"_s);
}

TEST_F(NoteHeaderTest, rendersTheProjectChipAndEmptyLines)
{
    auto page = open(fixtureNote());
    // The null is wrapped as a QObject pointer, so that QML sees a null object and the meeting
    // properties can be bound to it.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, QVariant::fromValue<QObject *>(nullptr));
    ASSERT_NE(show(page, headerBody, 560, 160), nullptr);
    EXPECT_FALSE(shown(u"failureRetry"_s));
    // A QML Column leaves out children of zero height together with their spacing, so the empty
    // lines leave no gap in the header.
    EXPECT_EQ(findVisualItem(window, u"context"_s)->height(), 0);
    EXPECT_EQ(findVisualItem(window, u"errors"_s)->height(), 0);
    EXPECT_EQ(text(u"projectPlaceholder"_s), u"Add to project"_s);
    EXPECT_TRUE(shown(u"projectChevron"_s));
    render(u"note-header-plain"_s);
}

} // namespace
} // namespace quorvel::test
