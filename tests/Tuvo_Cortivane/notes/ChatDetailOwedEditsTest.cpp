// A note page over the real note store on the backend double, with the app-wide owed edits over a
// private folder: a title and a text whose saves fail (an internal error, unreadable JSON, a huge answer)
// stay owed after the user left the note, say so on the page and its row, and reach the backend without
// the user once it answers again, also when the process was killed in between.
#include "ChatDetailViewModel.h"
#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"

#include "SignedInGatewayFixture.h"

#include "RowTableDouble.h"

#include "EntryListRowState.h"
#include "EventWait.h"
#include "FakeThemeDataStore.h"
#include "MacExtrasInFlight.h"
#include "ai/OpenAIChatProviding.h"
#include "ai/TextToSpeechProviding.h"
#include "assistant/HandoffBriefService.h"
#include "boards/BoardService.h"
#include "editing/EntryActionService.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "editing/OwedEdits.h"
#include "folders/ThemeStore.h"
#include "notes/NoteRowGateway.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid owedNoteId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E9"_s);

Json owedNoteRow()
{
    return Json{{"id", lowerText(owedNoteId).toStdString()},
                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                {"title", "Planning"},
                {"timestamp", "2026-03-01T10:00:00+00:00"},
                {"raw_content", "First words"},
                {"all_raw_content", Json::array({"First words"})},
                {"processing_status", "completed"},
                {"source_type", "text"},
                {"created_at", "2026-03-01T10:00:00+00:00"},
                {"updated_at", "2026-03-01T10:05:00+00:00"}};
}

QCoro::Task<> titleThrough(EntryManualEditService *edits, QUuid id, Json value, Json over)
{
    co_await edits->updateTitle(id, QString::fromStdString(value.get<std::string>()), OwedEdits::madeOver(over));
}

QCoro::Task<> bodyThrough(EntryManualEditService *edits, QUuid id, Json value, Json over)
{
    co_await edits->updateText(id, QString::fromStdString(value.get<std::string>()), OwedEdits::madeOver(over));
}

QCoro::Task<> extraThrough(EntryActionService *actions, ArtifactKind kind, QUuid id, Json value, Json over)
{
    const QString text = QString::fromStdString(value.get<std::string>());
    EntryArtifactWrite write = kind == ArtifactKind::email ? EntryArtifactWrite::email(text) : EntryArtifactWrite::linkedIn(text);
    co_await actions->save(std::move(write), id, OwedEdits::madeOver(over));
}

class NoBriefs final : public HandoffBriefProviding
{
public:
    QCoro::Task<QString> writeBrief(QUuid, bool) override { co_return QString(); }
    QCoro::Task<> removeBrief(QUuid) override { co_return; }
};

QCoro::Task<> noteThrough(EntryManualEditService *edits, QString title, QString text)
{
    co_await edits->createEntry(title, text, std::nullopt, std::nullopt, std::nullopt, {});
}

QCoro::Task<bool> noteStillThere(BackendServiceRig *rig, QUuid id)
{
    NoteRowGateway notes(rig->service);
    const std::optional<JournalEntry> entry = co_await notes.fetchEntryIfPresent(id);
    co_return entry.has_value();
}

QCoro::Task<std::optional<JournalEntry>> nothingFetched(QUuid)
{
    co_return std::nullopt;
}

class ChatDetailOwedEdits : public SignedInGatewayTest
{
protected:
    ChatDetailOwedEdits()
    {
        signIn();
        backend.on("GET", "/rest/v1/journal_entries", [](const RecordedRequest &request) {
            if (request.header("Accept").contains("vnd.pgrst.object"))
                return ScriptedReply::json(200, owedNoteRow());
            return ScriptedReply::json(200, Json::array({owedNoteRow()}));
        });
        buildOwed();
    }

    // The app-wide owed edits as a start builds them, over the same folder each time.
    void buildOwed()
    {
        owed.reset();
        drafts = std::make_unique<AccountDraftStore>(folder.path(), u"owed-edits"_s, [this] { return service.currentUserId(); });
        owed = std::make_unique<OwedEdits>(*drafts, clock, [this](QUuid id) { return noteStillThere(this, id); });
        EntryManualEditService *edits = &manualEdits;
        owed->setSender(OwedEdits::title, OwedEdits::SendOver([edits](QUuid id, Json value, Json over) {
                            return titleThrough(edits, id, value, over);
                        }));
        owed->setSender(OwedEdits::body, OwedEdits::SendOver([edits](QUuid id, Json value, Json over) {
                            return bodyThrough(edits, id, value, over);
                        }));
        owed->setNoteMaker([edits](QString title, QString text) { return noteThrough(edits, title, text); });
        EntryActionService *extrasService = &actions;
        for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email})
            owed->setSender(OwedEdits::extra(kind), OwedEdits::SendOver([extrasService, kind](QUuid id, Json value, Json over) {
                                return extraThrough(extrasService, kind, id, value, over);
                            }));
    }

    // Killed: neither the page nor the services end cleanly; only what reached the disk is left.
    void kill()
    {
        drafts->waitForWrites();
        owed.reset();
        drafts.reset();
    }

    std::shared_ptr<ChatDetailViewModel> openPage()
    {
        JournalEntry entry;
        entry.id = owedNoteId;
        entry.userId = QString::fromLatin1(lowerId);
        entry.title = u"Planning"_s;
        entry.rawContent = u"First words"_s;
        entry.allRawContent = {u"First words"_s};
        entry.sourceType = EntrySourceType::text;
        entry.processingStatus = ProcessingStatus::completed;
        entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 5), Qt::UTC);
        ChatDetailViewModel::Collaborators parts;
        parts.manualEdits = &manualEdits;
        parts.actions = &actions;
        parts.edits = &edits;
        parts.clock = &clock;
        parts.notifications = &notifications;
        parts.extrasInFlight = &extras;
        parts.owedEdits = owed.get();
        parts.currentUserId = [] { return QUuid::fromString(QString::fromLatin1(upperId)); };
        parts.sharedWithMe = [] { return QList<SharedEntry>{}; };
        return ChatDetailViewModel::create(JournalEntry::make(entry), std::move(parts));
    }

    std::unique_ptr<EntryListRowState> makeRow()
    {
        auto row = std::make_unique<EntryListRowState>(
            EntryListRowState::Collaborators{projects, themes, collaboration, clock, {}, owed.get()});
        JournalEntry entry;
        entry.id = owedNoteId;
        entry.title = u"Planning"_s;
        row->setEntry(JournalEntry::make(entry));
        return row;
    }

    void answerPatches(ScriptedReply reply) { backend.on("PATCH", "/rest/v1/journal_entries", std::move(reply)); }

    // The PATCHes that carried `column` = `value`.
    qsizetype patchesWith(const char *column, const QString &value) const
    {
        qsizetype count = 0;
        for (const RecordedRequest &patch : backend.requestsTo("PATCH", "/rest/v1/journal_entries")) {
            const Json body = patch.json();
            if (body.contains(column) && body[column] == value.toStdString())
                ++count;
        }
        return count;
    }

    // The page as the user leaves it: its closing save runs (and fails), then the page model goes.
    void leave(std::shared_ptr<ChatDetailViewModel> &page)
    {
        runTask(page->autosave().saveManualEntry());
        runTask(page->autosave().saveBody());
        page.reset();
    }

    QTemporaryDir folder;
    SequentialUuidSource uuids;
    SupabaseEntryDataStore store{service, &uuids};
    std::shared_ptr<NoteWriteQueue> writes = NoteWriteQueue::create();
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids, std::nullopt, writes}};
    EntryEditService edits{EntryEditService::Collaborators{store, clock, writes}};
    InMemoryOpenAIChat openAI;
    InMemoryTextToSpeech tts;
    NoBriefs briefs;
    EntryActionService actions{store, openAI, tts, briefs};
    MacExtrasInFlight extras;
    ProjectsViewModel projects{service};
    FakeThemeDataStore themeData;
    BoardService boards;
    ThemeStore themes{themeData, boards};
    CollaborationService collaboration{service};
    std::unique_ptr<AccountDraftStore> drafts;
    std::unique_ptr<OwedEdits> owed;
};

ScriptedReply faultReply(int index)
{
    switch (index) {
    case 0:
        return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}});
    case 1: {
        ScriptedReply cut;
        cut.body = "[{\"id\": \"aaaa";
        return cut;
    }
    default: {
        ScriptedReply huge;
        huge.body = QByteArray(6 * 1024 * 1024, 'x');
        return huge;
    }
    }
}

const char *const faultNames[] = {"an internal error", "unreadable JSON", "a huge answer"};

TEST_F(ChatDetailOwedEdits, aFailedTitleAndTextReachTheBackendAfterTheUserLeftTheNote)
{
    for (int fault = 0; fault < 3; ++fault) {
        SCOPED_TRACE(faultNames[fault]);
        const QString title = u"Planning v%1"_s.arg(fault + 2);
        const QString text = u"Second words, take %1"_s.arg(fault + 1);
        answerPatches(faultReply(fault));
        auto page = openPage();
        auto row = makeRow();
        page->setTitleDraft(title);
        runTask(page->autosave().saveManualEntry());
        page->setBodyMarkdown(text);
        runTask(page->autosave().saveBody());
        EXPECT_EQ(page->autosave().unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
        EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);

        leave(page);
        EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s) << "the row still says so";
        // Back on the note, the words are there.
        page = openPage();
        EXPECT_EQ(page->titleDraft(), title);
        EXPECT_EQ(page->bodyMarkdown(), text);
        EXPECT_EQ(page->autosave().unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
        page.reset();

        // The backend works again; nobody touches anything.
        answerPatches(ScriptedReply::oneRowChanged());
        backend.clearRequests();
        for (int turn = 0; turn < 12 && (patchesWith("title", title) == 0 || patchesWith("raw_content", text) == 0); ++turn) {
            clock.advance(OwedEdits::longestRetry);
            waitUntil([&] { return !owed->isFailing(owedNoteId); }, 2000);
        }
        EXPECT_EQ(patchesWith("title", title), 1);
        EXPECT_EQ(patchesWith("raw_content", text), 1);
        EXPECT_EQ(row->unsavedNotice(), QString());
        EXPECT_EQ(owed->owed(owedNoteId, OwedEdits::title), std::nullopt);
        EXPECT_EQ(owed->owed(owedNoteId, OwedEdits::body), std::nullopt);
    }
}

// The resend of an older title is on its way (its answer held back) when the user, back on the note, types a
// newer one: the newer title goes out only after the older one was answered, so it is the one the server keeps.
TEST_F(ChatDetailOwedEdits, aTitleTypedWhileTheOlderOneIsResentGoesOutAfterIt)
{
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setTitleDraft(u"Planning, first try"_s);
    runTask(page->autosave().saveManualEntry());
    leave(page);
    ASSERT_TRUE(owed->isFailing(owedNoteId));

    int patchesSeen = 0;
    backend.on("PATCH", "/rest/v1/journal_entries", [&patchesSeen](const RecordedRequest &) {
        return patchesSeen++ == 0 ? ScriptedReply::heldUntilReleased(ScriptedReply::oneRowChanged())
                                  : ScriptedReply::oneRowChanged();
    });
    backend.clearRequests();
    clock.advance(OwedEdits::longestRetry);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    ASSERT_EQ(patchesWith("title", u"Planning, first try"_s), 1);

    page = openPage();
    EXPECT_EQ(page->titleDraft(), u"Planning, first try"_s);
    page->setTitleDraft(u"Planning, final"_s);
    QCoro::Task<> savingTitle = page->autosave().saveManualEntry();
    // The text typed after it is written meanwhile: by the time its write arrives, a title sent at once
    // would have arrived too.
    page->setBodyMarkdown(u"Agenda below"_s);
    QCoro::Task<> savingBody = page->autosave().saveBody();
    ASSERT_TRUE(waitUntil([&] { return patchesWith("raw_content", u"Agenda below"_s) == 1; }));
    EXPECT_EQ(patchesWith("title", u"Planning, final"_s), 0) << "the newer title waits for the older one's answer";

    backend.releaseHeldReplies();
    runTask(std::move(savingTitle));
    runTask(std::move(savingBody));
    QStringList titles;
    for (const RecordedRequest &patch : backend.requestsTo("PATCH", "/rest/v1/journal_entries"))
        if (patch.json().contains("title"))
            titles << QString::fromStdString(patch.json()["title"].get<std::string>());
    EXPECT_EQ(titles, (QStringList{u"Planning, first try"_s, u"Planning, final"_s}));
    EXPECT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
    EXPECT_EQ(page->autosave().unsavedNotice(), QString());
}

TEST_F(ChatDetailOwedEdits, aKilledProcessSendsTheOwedEditsAtTheNextStart)
{
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setTitleDraft(u"Planning after the crash"_s);
    runTask(page->autosave().saveManualEntry());
    // Typed a moment before the kill, never saved: kept on disk as typed.
    page->setBodyMarkdown(u"Typed just before the kill"_s);
    // Dropped without a closing save, and the services with it.
    page.reset();
    kill();

    answerPatches(ScriptedReply::oneRowChanged());
    backend.clearRequests();
    buildOwed();
    auto row = makeRow();
    EXPECT_EQ(row->unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
    owed->start();
    ASSERT_TRUE(waitUntil([&] {
        return patchesWith("title", u"Planning after the crash"_s) == 1 && patchesWith("raw_content", u"Typed just before the kill"_s) == 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
    EXPECT_EQ(row->unsavedNotice(), QString());
}

TEST_F(ChatDetailOwedEdits, aBodyTypedBeforeAKillIsBackInItsBoxAtTheNextStart)
{
    // The backend takes nothing before the kill.
    answerPatches(faultReply(0));
    auto page = openPage();
    page->setBodyMarkdown(u"Half a thought"_s);
    page->autosave().scheduleBodySave();
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !page->isSavingManualEntry(); }));
    page.reset();
    kill();

    buildOwed();
    page = openPage();
    EXPECT_EQ(page->bodyMarkdown(), u"Half a thought"_s);
    EXPECT_EQ(page->titleDraft(), u"Planning"_s);
}

// What another device did to the note while its title was owed, and what the server holds in the end.
struct ElsewhereCase
{
    const char *name;
    std::function<void(Json &row)> change;
    // Owed by a version of the app that kept no row version: written as before.
    bool withoutVersion;
    const char *serverTitle;
    bool told;
};

TEST_F(ChatDetailOwedEdits, anOwedTitleNeverOverwritesANewerChangeMadeOnAnotherDevice)
{
    const std::string mine = "Planning, my version";
    const auto renamed = [](Json &row) {
        row["title"] = "Planning (phone)";
        row["updated_at"] = "2026-03-01T11:00:00.123456+00:00";
    };
    const std::vector<ElsewhereCase> cases = {
        {"nothing changed", [](Json &) {}, false, "Planning, my version", false},
        {"the title was changed", renamed, false, "Planning (phone)", true},
        {"only the text was changed",
         [](Json &row) {
             row["raw_content"] = "Words from the phone";
             row["updated_at"] = "2026-03-01T11:00:00.123456+00:00";
         },
         false, "Planning, my version", false},
        {"an earlier write of it was carried out, its answer lost",
         [mine](Json &row) {
             row["title"] = mine;
             row["updated_at"] = "2026-03-01T10:30:00.000+00:00";
         },
         false, "Planning, my version", false},
        {"owed without a version", renamed, true, "Planning, my version", false},
    };
    RowTableDouble notes(backend, "journal_entries");
    for (const ElsewhereCase &elsewhere : cases) {
        SCOPED_TRACE(elsewhere.name);
        notes.rows.clear();
        notes.put(owedNoteRow());
        notes.failUpdates = true;
        if (elsewhere.withoutVersion) {
            owed->owe(owedNoteId, OwedEdits::title, Json(mine));
            owed->failed(owedNoteId, OwedEdits::title, std::make_exception_ptr(std::runtime_error("500")));
        } else {
            auto page = openPage();
            page->setTitleDraft(QString::fromStdString(mine));
            runTask(page->autosave().saveManualEntry());
            page.reset();
        }
        ASSERT_TRUE(owed->isFailing(owedNoteId));
        kill();

        notes.failUpdates = false;
        elsewhere.change(notes.rows.begin()->second);
        backend.clearRequests();
        buildOwed();
        owed->start();
        ASSERT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
        EXPECT_EQ(notes.rows.begin()->second["title"], elsewhere.serverTitle);
        if (!elsewhere.withoutVersion) {
            const QList<RecordedRequest> patches = backend.requestsTo("PATCH", "/rest/v1/journal_entries");
            ASSERT_FALSE(patches.isEmpty());
            EXPECT_TRUE(patches.first().rawQuery.contains("updated_at=eq.")) << patches.first().rawQuery.toStdString();
        }
        if (!elsewhere.told) {
            EXPECT_EQ(owed->noticeText(), QString());
            continue;
        }
        EXPECT_EQ(owed->noticeText(),
                  u"Your change to \u201CPlanning\u201D wasn't saved because the note was changed on another device"_s);
        EXPECT_EQ(owed->noticeUnsentText(), QString::fromStdString(mine)) << "the unsent words are at hand";
        EXPECT_EQ(owed->noticeOffer(), OwedEdits::offersApply);
        // Nothing more is tried on its own.
        clock.advance(OwedEdits::longestRetry);
        QCoreApplication::processEvents();
        EXPECT_EQ(notes.rows.begin()->second["title"], "Planning (phone)");

        // Applied with one click: the user's words after all.
        owed->applyUnsent();
        ASSERT_TRUE(waitUntil([&] { return notes.rows.begin()->second["title"] == mine; }));
        EXPECT_EQ(owed->noticeText(), QString());
        EXPECT_TRUE(waitUntil([&] { return !owed->hasOwed(); }));
    }
}

TEST_F(ChatDetailOwedEdits, aPageOpenedBeforeTheResendWritesAnOwedEditOnlyOverItsVersion)
{
    RowTableDouble notes(backend, "journal_entries");
    notes.put(owedNoteRow());
    notes.failUpdates = true;
    auto page = openPage();
    page->setTitleDraft(u"Planning, my version"_s);
    runTask(page->autosave().saveManualEntry());
    page->setBodyMarkdown(u"My words"_s);
    runTask(page->autosave().saveBody());
    page.reset();
    ASSERT_TRUE(owed->isFailing(owedNoteId));
    kill();

    // Another device renames the note; the text stays as the edit found it.
    notes.failUpdates = false;
    notes.rows.begin()->second["title"] = "Planning (phone)";
    notes.rows.begin()->second["updated_at"] = "2026-03-01T11:00:00.123456+00:00";
    buildOwed();
    // The user opens the note before the owed edits are sent: the page writes them itself.
    page = openPage();
    EXPECT_EQ(page->titleDraft(), u"Planning, my version"_s);
    owed->start();
    ASSERT_TRUE(waitUntil([&] { return !owed->hasOwed() && !page->isSavingManualEntry(); }));

    EXPECT_EQ(notes.rows.begin()->second["title"], "Planning (phone)") << "the newer change stays";
    EXPECT_EQ(notes.rows.begin()->second["raw_content"], "My words") << "a field nobody else changed is written";
    EXPECT_EQ(page->titleDraft(), u"Planning (phone)"_s);
    EXPECT_EQ(page->autosave().manualEntryError(), std::nullopt);
    EXPECT_EQ(owed->noticeText(),
              u"Your change to \u201CPlanning\u201D wasn't saved because the note was changed on another device"_s);
    EXPECT_EQ(owed->noticeUnsentText(), u"Planning, my version"_s);

    // Typed on the open page from now on, the title is written as usual.
    page->setTitleDraft(u"Planning, agreed"_s);
    runTask(page->autosave().saveManualEntry());
    EXPECT_EQ(notes.rows.begin()->second["title"], "Planning, agreed");
}

TEST_F(ChatDetailOwedEdits, theNoteDeletedElsewhereIsNamedAndItsWordsCanBecomeANewNote)
{
    RowTableDouble notes(backend, "journal_entries");
    notes.put(owedNoteRow());
    notes.failUpdates = true;
    auto page = openPage();
    page->setTitleDraft(u"Planning v2"_s);
    runTask(page->autosave().saveManualEntry());
    page->setBodyMarkdown(u"Second words"_s);
    runTask(page->autosave().saveBody());
    leave(page);
    ASSERT_TRUE(owed->isFailing(owedNoteId));

    // Deleted on another device.
    notes.rows.clear();
    notes.failUpdates = false;
    clock.advance(OwedEdits::longestRetry);
    ASSERT_TRUE(waitUntil([&] { return !owed->noticeText().isEmpty(); }));
    EXPECT_FALSE(owed->hasOwed());
    EXPECT_EQ(owed->noticeText(),
              u"The note \u201CPlanning\u201D was deleted elsewhere, so your last changes to it couldn't be saved."_s);
    EXPECT_EQ(owed->noticeUnsentText(), u"Planning v2\n\nSecond words"_s);
    EXPECT_EQ(owed->noticeOffer(), OwedEdits::offersNewNote);

    runTask(owed->saveUnsentAsNote());
    ASSERT_EQ(notes.rows.size(), 1u) << "saved as a note of its own";
    const Json &made = notes.rows.begin()->second;
    EXPECT_EQ(made["title"], "Planning v2");
    EXPECT_EQ(made["raw_content"], "Second words");
    EXPECT_NE(made["id"], lowerText(owedNoteId).toStdString());
    EXPECT_EQ(owed->noticeText(), QString());
}

// An edit that failed while its page stays open, then changed on another device, then resent by the page
// itself when the backend answers again: the page's resend holds only over the version the edit was made
// on, so the other device's value stays, the page shows it, and the notice holds the user's words, which
// Use My Change then writes from the open page.
struct OpenPageField
{
    const char *name;
    const char *column;
    std::function<void(ChatDetailViewModel &, const QString &)> type;
    std::function<QString(ChatDetailViewModel &)> shown;
};

std::vector<OpenPageField> titleAndText()
{
    return {
        {"the title", "title",
         [](ChatDetailViewModel &page, const QString &text) {
             page.setTitleDraft(text);
             runTask(page.autosave().saveManualEntry());
         },
         [](ChatDetailViewModel &page) { return page.titleDraft(); }},
        {"the text", "raw_content",
         [](ChatDetailViewModel &page, const QString &text) {
             page.setBodyMarkdown(text);
             runTask(page.autosave().saveBody());
         },
         [](ChatDetailViewModel &page) { return page.bodyMarkdown(); }},
    };
}

TEST_F(ChatDetailOwedEdits, anEditResentByItsOpenPageNeverOverwritesANewerChangeMadeElsewhere)
{
    std::vector<OpenPageField> fields = titleAndText();
    fields.insert(fields.end(), {
        {"the LinkedIn post", "linked_in_post",
         [](ChatDetailViewModel &page, const QString &text) {
             page.extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, text);
             runTask(page.extraDrafts().flushArtifactAutosave(ArtifactKind::linkedIn));
         },
         [](ChatDetailViewModel &page) { return page.extraDrafts().artifactText(ArtifactKind::linkedIn); }},
        {"the e-mail draft", "email_draft",
         [](ChatDetailViewModel &page, const QString &text) {
             page.extraDrafts().updateArtifactDraft(ArtifactKind::email, text);
             runTask(page.extraDrafts().flushArtifactAutosave(ArtifactKind::email));
         },
         [](ChatDetailViewModel &page) { return page.extraDrafts().artifactText(ArtifactKind::email); }},
    });
    RowTableDouble notes(backend, "journal_entries");
    for (const OpenPageField &field : fields) {
        SCOPED_TRACE(field.name);
        drafts->clear();
        notes.rows.clear();
        Json row = owedNoteRow();
        row["linked_in_post"] = "First post";
        row["email_draft"] = "First mail";
        notes.put(row);
        notes.failUpdates = true;
        auto page = openPage();
        field.type(*page, u"My words"_s);
        ASSERT_TRUE(owed->isFailing(owedNoteId));

        // Three seconds later another device changes the same field.
        Json &stored = notes.rows.begin()->second;
        stored[field.column] = "Words from the phone";
        stored["updated_at"] = "2026-03-01T11:00:00.123456+00:00";
        notes.failUpdates = false;
        backend.clearRequests();
        // The backend answers again: the open page writes its own field.
        clock.advance(OwedEdits::longestRetry);
        ASSERT_TRUE(waitUntil([&] { return !owed->hasOwed() && !page->isSavingManualEntry() && !owed->noticeText().isEmpty(); }));

        EXPECT_EQ(stored[field.column], "Words from the phone") << "the newer change stays";
        const QList<RecordedRequest> patches = backend.requestsTo("PATCH", "/rest/v1/journal_entries");
        ASSERT_FALSE(patches.isEmpty()) << "the page sent it again";
        for (const RecordedRequest &patch : patches)
            if (patch.json().contains(field.column) && patch.json()[field.column] == "My words")
                EXPECT_TRUE(patch.rawQuery.contains("updated_at=eq.")) << patch.rawQuery.toStdString();
        EXPECT_EQ(field.shown(*page), u"Words from the phone"_s) << "the page shows the server's value";
        EXPECT_EQ(owed->noticeText(),
                  u"Your change to \u201CPlanning\u201D wasn't saved because the note was changed on another device"_s);
        EXPECT_EQ(owed->noticeUnsentText(), u"My words"_s);
        EXPECT_EQ(owed->noticeOffer(), OwedEdits::offersApply);

        // Use My Change with the page still open: the page shows the words and writes them after all.
        owed->applyUnsent();
        EXPECT_TRUE(waitUntil([&] { return stored[field.column] == "My words" && !owed->hasOwed(); }));
        EXPECT_EQ(field.shown(*page), u"My words"_s);
        EXPECT_EQ(owed->noticeText(), QString());
        page.reset();
    }
}

// A title and a text whose saves fail while the page stays open, the note then deleted on another device: the
// page's own retry finds it gone, and the notice offers the words as a new note. Saved that way (or dismissed),
// the words are dealt with: the page still open writes nothing to the deleted note, also when it is left, and
// no notice comes back; pressing Save as New Note again makes no second copy.
TEST_F(ChatDetailOwedEdits, aNoteDeletedWhileItsPageIsOpenIsSavedOnceAndThePageLetsItGo)
{
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved as a new note" : "dismissed");
        drafts->clear();
        RowTableDouble notes(backend, "journal_entries");
        notes.put(owedNoteRow());
        notes.failUpdates = true;
        auto page = openPage();
        page->setTitleDraft(u"Planning v2"_s);
        runTask(page->autosave().saveManualEntry());
        page->setBodyMarkdown(u"Second words"_s);
        runTask(page->autosave().saveBody());
        page->extraDrafts().updateArtifactDraft(ArtifactKind::email, u"Mail words"_s);
        runTask(page->extraDrafts().flushArtifactAutosave(ArtifactKind::email));
        ASSERT_TRUE(owed->isFailing(owedNoteId));

        notes.rows.clear();
        notes.failUpdates = false;
        clock.advance(OwedEdits::longestRetry);
        ASSERT_TRUE(waitUntil([&] { return owed->noticeOffer() == OwedEdits::offersNewNote; }));
        EXPECT_EQ(owed->noticeUnsentText(), u"Planning v2\n\nSecond words"_s);
        EXPECT_FALSE(page->canEdit()) << "the deleted note's page takes no more edits";

        if (saved)
            runTask(owed->saveUnsentAsNote());
        else
            owed->dismissNotice();
        EXPECT_EQ(owed->noticeText(), QString());
        backend.clearRequests();
        // The page is asked to retry, then left: nothing is written to the deleted note.
        clock.advance(OwedEdits::longestRetry);
        QCoreApplication::processEvents();
        leave(page);
        runTask(owed->retryNow());
        clock.advance(OwedEdits::longestRetry);
        QCoreApplication::processEvents();
        EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/journal_entries").isEmpty())
            << backend.requestsTo("PATCH", "/rest/v1/journal_entries").first().rawQuery.toStdString();
        EXPECT_EQ(owed->noticeText(), QString()) << "the notice does not come back";
        EXPECT_FALSE(owed->hasOwed());

        runTask(owed->saveUnsentAsNote());
        EXPECT_EQ(notes.rows.size(), saved ? 1u : 0u) << "one copy at most";
        if (saved) {
            EXPECT_EQ(notes.rows.begin()->second["title"], "Planning v2");
            EXPECT_EQ(notes.rows.begin()->second["raw_content"], "Second words");
        }
    }
}

// The title refused because another device renamed the note while its page was open: the notes list's row
// shows the server's title, as the page and the server do, whether the page or the owed edits sent it again.
TEST_F(ChatDetailOwedEdits, theNotesListShowsTheServersTitleAfterARefusal)
{
    for (const bool pageOpen : {true, false}) {
        SCOPED_TRACE(pageOpen ? "resent by the open page" : "resent by the owed edits");
        drafts->clear();
        RowTableDouble notes(backend, "journal_entries");
        notes.put(owedNoteRow());
        ChatsViewModel chats{ChatsViewModel::Collaborators{service, &collaboration, &manualEdits, &notifications, &clock, &uuids}};
        runTask(chats.refresh());
        ASSERT_EQ(chats.entries().size(), 1);
        ASSERT_EQ(chats.entries().first().title, u"Planning"_s);
        auto model = openPage();
        ChatDetailViewState::Collaborators parts;
        parts.clock = &clock;
        parts.extrasInFlight = &extras;
        parts.notifications = &notifications;
        parts.fetchEntry = &nothingFetched;
        auto view = std::make_unique<ChatDetailViewState>(parts);
        view->setChats(&chats);
        view->initWithModel(model);

        notes.failUpdates = true;
        model->setTitleDraft(u"Planning, my version"_s);
        runTask(model->autosave().saveManualEntry());
        ASSERT_TRUE(owed->isFailing(owedNoteId));
        if (!pageOpen) {
            view.reset();
            model.reset();
        }
        Json &stored = notes.rows.begin()->second;
        stored["title"] = "Planning (phone)";
        stored["updated_at"] = "2026-03-01T11:00:00.123456+00:00";
        notes.failUpdates = false;
        // The app's lists read again when the owed edits say so.
        QObject::connect(owed.get(), &OwedEdits::sentWithoutPage, &chats, [&chats] { chats.requestRefresh(); });
        clock.advance(OwedEdits::longestRetry);
        ASSERT_TRUE(waitUntil([&] { return !owed->noticeText().isEmpty(); }));
        EXPECT_EQ(stored["title"], "Planning (phone)");
        if (pageOpen)
            EXPECT_EQ(model->titleDraft(), u"Planning (phone)"_s);
        EXPECT_TRUE(waitUntil([&] { return chats.entries().first().title == u"Planning (phone)"_s; }))
            << "the row shows " << chats.entries().first().title.value_or(QString()).toStdString();
        owed->dismissNotice();
        view.reset();
        model.reset();
    }
}

// A write carried out whose answer was lost, then newer words typed on the open page: the resend finds the
// note holding the user's own earlier words, not a change made elsewhere, and writes the newer ones.
TEST_F(ChatDetailOwedEdits, aNewerEditAfterALostAnswerIsNotToldAsChangedElsewhere)
{
    const std::vector<OpenPageField> fields = titleAndText();
    RowTableDouble notes(backend, "journal_entries");
    for (const OpenPageField &field : fields) {
        SCOPED_TRACE(field.name);
        drafts->clear();
        notes.rows.clear();
        notes.put(owedNoteRow());
        notes.loseNextUpdateAnswer = true;
        auto page = openPage();
        field.type(*page, u"First try"_s);
        ASSERT_TRUE(owed->isFailing(owedNoteId));
        ASSERT_EQ(notes.rows.begin()->second[field.column], "First try") << "carried out, its answer lost";

        field.type(*page, u"Second try"_s);
        ASSERT_TRUE(waitUntil([&] { return !owed->hasOwed() && !page->isSavingManualEntry(); }));
        EXPECT_EQ(notes.rows.begin()->second[field.column], "Second try");
        EXPECT_EQ(owed->noticeText(), QString()) << "nothing changed elsewhere";
        EXPECT_EQ(field.shown(*page), u"Second try"_s);
        page.reset();
    }
}

} // namespace
} // namespace quorvel::test
