// The note services over the gateway's note store, against the backend double: what goes on the wire.

#include "SignedInGatewayFixture.h"

#include "ai/OpenAIChatProviding.h"
#include "ai/TextToSpeechProviding.h"
#include "assistant/HandoffBriefService.h"
#include "editing/EntryActionService.h"
#include "editing/EntryConversationService.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The ids hold letters so that a change of case shows on the wire. QUuid keeps no letter case, so
// the case seen in a request comes from the code that formats it.
const QUuid wireNote = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1");
const QUuid wireProject = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-0000000000D4");
const QByteArray wireEntries = "/rest/v1/journal_entries";
const QByteArray wireList = "/storage/v1/object/list/journal-recordings";
const QByteArray wireRemove = "/storage/v1/object/journal-recordings";

// Lets calls with different result types share one list of Task<> functions. The task is taken by
// value, so this coroutine owns it while waiting; the result is dropped, but an exception still
// passes through co_await to the caller.
template<typename T>
QCoro::Task<> resultIgnored(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Fills the brief argument of EntryActionService; no test here relies on a brief being written, so
// both calls finish at once.
class NoBriefs final : public HandoffBriefProviding
{
public:
    QCoro::Task<QString> writeBrief(QUuid, bool) override { co_return QString(); }
    QCoro::Task<> removeBrief(QUuid) override { co_return; }
};

class EntryServicesWireTest : public SignedInGatewayTest
{
protected:
    // Declaration order matters: members are built from top to bottom, so uuids, entries and queue
    // must come before the services that take them.
    SequentialUuidSource uuids;
    SupabaseEntryDataStore entries{service, &uuids};
    std::shared_ptr<NoteWriteQueue> queue = NoteWriteQueue::create();
    EntryManualEditService manual{{entries, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), queue}};
    EntryEditService edits{{entries, clock, queue}};
    InMemoryOpenAIChat openAI;
    InMemoryTextToSpeech tts;
    NoBriefs briefs;
    EntryActionService actions{entries, openAI, tts, briefs};
    EntryConversationService conversation{{entries, clock, uuids, QTimeZone(QByteArrayLiteral("UTC"))}};

    // The one row update sent, as compact JSON; its filter is the lower-case id.
    std::string patchBody()
    {
        // The count check does not stop the test, so value(0) is used below: on an empty list it
        // gives a default request, where an index would be out of range.
        const QList<RecordedRequest> patches = backend.requestsTo("PATCH", wireEntries);
        EXPECT_EQ(patches.size(), 1);
        EXPECT_EQ(QUrl::fromPercentEncoding(patches.value(0).rawQuery), u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1&select=id"_s);
        // Forgetting the requests lets a test call this after each operation and still expect
        // exactly one PATCH.
        backend.clearRequests();
        return patches.value(0).json().dump();
    }
};

TEST_F(EntryServicesWireTest, SignedOutNothingReachesTheBackend)
{
    // A QCoro task starts running when it is called, so each operation is wrapped in a function
    // and starts inside the try block below, one at a time.
    const QList<std::function<QCoro::Task<>()>> operations = {
        [this] { return manual.updateTitle(wireNote, u"T"_s); },
        [this] { return resultIgnored(manual.addTask(wireNote, u"T"_s, std::nullopt)); },
        [this] { return manual.setTaskCompleted(wireNote, wireProject, true); },
        [this] { return edits.assignProject(wireNote, wireProject); },
        [this] { return edits.deleteEntry(wireNote); },
        [this] { return resultIgnored(edits.removeImage(wireNote, u"x/images/y.jpg"_s)); },
        [this] { return resultIgnored(actions.generate(ArtifactKind::listen, wireNote, true)); },
        [this] { return actions.remove(ArtifactKind::email, JournalEntry{}); },
        [this] { return resultIgnored(conversation.chat(wireNote, u"Why?"_s)); },
    };
    for (const auto &operation : operations) {
        std::exception_ptr error;
        try {
            runTask(operation());
        } catch (...) {
            error = std::current_exception();
        }
        // Any exception will do; its type is not checked. An operation that finishes quietly while
        // signed out fails here.
        EXPECT_TRUE(error);
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(EntryServicesWireTest, ColumnMapsGoOutAsWritten)
{
    signIn();
    backend.on("PATCH", wireEntries, ScriptedReply::oneRowChanged());
    runTask(edits.assignProject(wireNote, wireProject));
    // The body is compared as text, so key order counts too. The project id goes out in upper
    // case, whereas the row filter checked in patchBody is lower case.
    EXPECT_EQ(patchBody(), R"({"project_id":"DDDDDDDD-0000-4000-8000-0000000000D4","project_assignment_source":"user_confirmed",)"
                           R"("updated_at":"2026-01-05T09:00:00.000Z"})");
    // A summary keeps its outer spaces, and the same update sets live_summary to null. The title
    // further down is trimmed, from " Title " to "Title".
    runTask(edits.saveSummary(wireNote, u" As typed "_s));
    EXPECT_EQ(patchBody(), R"({"ai_summary":" As typed ","live_summary":null,"updated_at":"2026-01-05T09:00:00.000Z"})");
    runTask(manual.updateTitle(wireNote, u" Title "_s));
    EXPECT_EQ(patchBody(), R"({"title":"Title","updated_at":"2026-01-05T09:00:00.000Z"})");
    JournalEntry held;
    held.id = wireNote;
    // The held note has no draft, yet the column is still cleared, and this update carries no
    // updated_at.
    runTask(actions.remove(ArtifactKind::email, held));
    EXPECT_EQ(patchBody(), R"({"email_draft":null})");
}

TEST_F(EntryServicesWireTest, AFollowUpIsUploadedThenTranscribedWithoutTheNoteId)
{
    signIn();
    QTemporaryDir folder;
    QFile file(folder.filePath(u"follow up.m4a"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("m4a bytes");
    file.close();
    const QUuid suffixId = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
    // A separate service with a fixed id source makes the upload's suffix known in advance, so the
    // full storage path can be scripted below.
    SequentialUuidSource fixed({suffixId});
    EntryConversationService followUps({entries, clock, fixed, QTimeZone(QByteArrayLiteral("UTC"))});
    const QByteArray path = lowerId + "/aaaaaaaa-0000-4000-8000-0000000000a1-followup-" + lowerText(suffixId).toLatin1() + ".m4a";
    backend.on("POST", "/storage/v1/object/journal-recordings/" + path, ScriptedReply::json(200, Json{{"Key", "x"}}));
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, Json{{"text", "Call Ana"}, {"language", "en"}}));
    service.setUserProfile(UserProfile::fromJson(profileRow({{"primary_recording_language", "en"}})));

    EXPECT_EQ(runTask(followUps.transcribeVoice(wireNote, QUrl::fromLocalFile(file.fileName()))), u"Call Ana"_s);

    // An assertion, as the lines below index the list. The upload must come first, since the
    // transcription body refers to the file by its storage path; the language hint comes from the
    // profile set above.
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests()[0].body, "m4a bytes");
    EXPECT_EQ(backend.requests()[1].path, "/functions/v1/transcribe-audio");
    EXPECT_EQ(backend.requests()[1].json().dump(), R"({"storage_path":")" + path.toStdString() + R"(","language_hint":"en"})");
}

// The spoken summary lies under upper-case ids; the sweep's lower-case search must still find it, as the
// storage server's search ignores letter case.
TEST_F(EntryServicesWireTest, DeletingANoteAlsoRemovesItsSpokenSummary)
{
    signIn();
    const QString upperUser = QString::fromLatin1(upperId);
    const QString summary = upperText(wireNote) + u"-summary.mp3"_s;
    // Maps a listing prefix to its contents; a leading slash marks a folder. The B2 summary
    // belongs to another note and must not be removed.
    const QMap<QString, QStringList> folders = {
        {QString(), {u"/"_s + upperUser, u"/"_s + QString::fromLatin1(lowerId)}},
        {upperUser, {upperText(wireNote) + u".m4a"_s, summary, u"BBBBBBBB-0000-4000-8000-0000000000B2-summary.mp3"_s}},
        {QString::fromLatin1(lowerId) + u"/images"_s, {lowerText(wireNote) + u"-1.jpg"_s}},
    };
    backend.on("POST", wireList, [folders](const RecordedRequest &request) {
        const Json body = request.json();
        const QString prefix = QString::fromStdString(body["prefix"].get<std::string>());
        const QString search = QString::fromStdString(body.value("search", std::string()));
        Json listing = Json::array();
        for (const QString &name : folders.value(prefix)) {
            if (name.startsWith(u'/')) {
                listing.push_back(Json{{"name", name.mid(1).toStdString()}, {"id", nullptr}, {"metadata", nullptr}});
            } else if (name.startsWith(search, Qt::CaseInsensitive)) {
                // The search is a prefix match that ignores case, so a search for the lower-case
                // note id finds the recording and the summary named in upper case.
                listing.push_back(Json{{"name", name.toStdString()}, {"id", "obj"}, {"metadata", Json::object()}});
            }
        }
        return ScriptedReply::json(200, listing);
    });
    backend.on("DELETE", wireEntries, ScriptedReply{204, {}});
    backend.on("DELETE", wireRemove, ScriptedReply::json(200, Json::array()));

    runTask(edits.deleteEntry(wireNote));

    for (const RecordedRequest &listing : backend.requestsTo("POST", wireList)) {
        const std::string prefix = listing.json()["prefix"];
        // Listings of the root and of "meetings" are excused; those of other folders must be
        // searched by the lower-case note id.
        if (!prefix.empty() && prefix != "meetings") {
            EXPECT_EQ(listing.json()["search"], "aaaaaaaa-0000-4000-8000-0000000000a1") << prefix;
        }
    }
    const QList<RecordedRequest> removals = backend.requestsTo("DELETE", wireRemove);
    ASSERT_EQ(removals.size(), 1);
    QStringList removed;
    const Json removal = removals[0].json();
    for (const auto &path : removal["prefixes"])
        removed.append(QString::fromStdString(path.get<std::string>()));
    // Order counts in this comparison. The paths keep the letter case of the listed names, so the
    // upper-case files are removed under the upper-case user folder.
    EXPECT_EQ(removed, (QStringList{upperUser + u'/' + upperText(wireNote) + u".m4a"_s, upperUser + u'/' + summary,
                                    QString::fromLatin1(lowerId) + u"/images/"_s + lowerText(wireNote) + u"-1.jpg"_s}));
}

} // namespace
} // namespace quorvel::test
