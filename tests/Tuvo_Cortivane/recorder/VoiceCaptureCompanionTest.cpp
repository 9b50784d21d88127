/*
 * Follows the companion session of a meeting through each way the meeting can end, and checks what
 * becomes of the pictures it stored. The coordinator gets its sessions from a factory in the
 * fixture, and those sessions upload to a scripted backend that records each request. A queued
 * meeting keeps its pictures, a cancelled one has them deleted, and a failed one keeps them until
 * the next capture starts. Upload replies must be scripted before a picture is added, and fixed
 * ids make the paths known in advance.
 */
#include "VoiceCaptureCoordinatorFixture.h"

#include "SignedInGatewayFixture.h"

#include "MeetingCompanionSession.h"
#include "gateway/RecordingsBucket.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtGui/QImage>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;
using PhaseState = VoiceCaptureCoordinator::PhaseState;

namespace {

const QByteArray companionStorage = "/storage/v1/object/journal-recordings/";
const QUuid firstMeetingNote = QUuid(QStringLiteral("C0C0C0C0-0000-4000-8000-000000000001"));
const QUuid secondMeetingNote = QUuid(QStringLiteral("C0C0C0C0-0000-4000-8000-000000000002"));
const QUuid firstPicture = QUuid(QStringLiteral("D0D0D0D0-0000-4000-8000-000000000001"));
const QUuid secondPicture = QUuid(QStringLiteral("D0D0D0D0-0000-4000-8000-000000000002"));

// The signed-in backend double the companion's uploads and deletions reach.
class CompanionBackend final : public SignedInGatewayTest
{
public:
    // This fixture is used as a plain member, so the test framework does not run its SetUp, and
    // signing in has to happen here.
    CompanionBackend()
    {
        signIn();
        backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    }
    // The framework's base class leaves this pure virtual, so an empty body is needed to create
    // the object.
    void TestBody() override {}
    using SignedInGatewayTest::clock;

    // Builds the note id, a hyphen and the picture id under the images folder of the user. It must
    // agree with the path the bucket uploads to, or the scripted reply will not match the request.
    QByteArray picturePath(const QUuid &note, const QUuid &picture) const
    {
        return lowerId + "/images/" + lowerText(note).toLatin1() + '-' + lowerText(picture).toLatin1() + ".jpg";
    }
    void acceptUpload(const QByteArray &path)
    {
        backend.on("POST", companionStorage + path,
                   ScriptedReply::json(200, nlohmann::ordered_json{{"Key", "journal-recordings/" + path.toStdString()}}));
    }
    // Gathers the paths from all deletion requests so far, in the order received. It is empty
    // until one arrives, so tests use it both as a wait condition and as the final check.
    QStringList deleted() const
    {
        QStringList paths;
        for (const RecordedRequest &request : backend.requestsTo("DELETE", "/storage/v1/object/journal-recordings")) {
            const nlohmann::ordered_json body = request.json();
            for (const auto &prefix : body["prefixes"])
                paths.append(QString::fromStdString(prefix.get<std::string>()));
        }
        return paths;
    }

    SequentialUuidSource noteIds{{firstMeetingNote, secondMeetingNote}};
    // Declared before the bucket because members are initialised in declaration order and the
    // bucket is built from it.
    SequentialUuidSource pictureIds{{firstPicture, secondPicture}};
    RecordingsBucket bucket{service, pictureIds};
};

class VoiceCaptureCompanionTest : public VoiceCaptureCoordinatorTest
{
protected:
    // The base SetUp calls this while building the coordinator, when the companion member already
    // exists. The returned factory keeps a pointer to the fixture, which outlives the coordinator
    // because TearDown resets that first.
    std::function<std::shared_ptr<MeetingCompanionSession>()> makeCompanionSession() override
    {
        return [this] {
            return std::make_shared<MeetingCompanionSession>(companion.bucket, companion.clock, companion.noteIds);
        };
    }

    // Adds a picture through the session and waits until storage has it.
    void addStoredPicture(MeetingCompanionSession &session)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        runTask(session.addImage(picture));
        // The end of the addImage task is not taken as the end of the upload, so the in-flight
        // count is awaited as well.
        ASSERT_TRUE(test::waitUntil([&session] { return session.uploadsInFlight() == 0; }));
    }

    CompanionBackend companion;
};

TEST_F(VoiceCaptureCompanionTest, AQueuedMeetingTakesTheCompanionsIdSeedAndFirstPictureAndKeepsItsUploads)
{
    const QByteArray picture = companion.picturePath(firstMeetingNote, firstPicture);
    companion.acceptUpload(picture);
    startLiveMeeting();
    MeetingCompanionSession *session = coordinator->companionSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->entryId(), firstMeetingNote);
    EXPECT_EQ(surfaces.companionOpens, 1) << "it opens by itself by default";
    EXPECT_EQ(surfaces.companionShownFor, session);

    // The surrounding spaces are deliberate: the stored capture note is expected without them.
    session->setNoteText(QStringLiteral("  Budget agreed  "));
    addStoredPicture(*session);
    // Audio and virtual time are moved separately, so one second of sound is matched by one second
    // on the clock before the stop.
    deliverMeetingSecond();
    clock.advance(1s);
    stopAndSettle();
    ASSERT_EQ(phase(), PhaseState::idle) << coordinator->errorMessage().toStdString();

    const QList<PendingCapture> stored = store->all();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().id, firstMeetingNote);
    EXPECT_EQ(stored.first().sourceImageURL, QString::fromLatin1(picture));
    ASSERT_TRUE(stored.first().metadata);
    const Json metadata = *stored.first().metadata;
    EXPECT_EQ(metadata["capture_note"], "Budget agreed");
    ASSERT_EQ(metadata["image_attachments"].size(), 1u);
    EXPECT_EQ(metadata["image_attachments"][0]["path"], picture.toStdString());
    // The coordinator has let go of the session by now, so the local pointer must not be
    // dereferenced from here on.
    EXPECT_EQ(coordinator->companionSession(), nullptr);
    EXPECT_EQ(surfaces.companionCloses, 1);
    // Settling gives a mistaken deletion time to reach the backend; checking at once could miss
    // it.
    settle();
    EXPECT_TRUE(companion.deleted().isEmpty()) << "the queued note refers to the picture";
}

TEST_F(VoiceCaptureCompanionTest, ADiscardedMeetingDeletesWhatItsCompanionStored)
{
    const QByteArray picture = companion.picturePath(firstMeetingNote, firstPicture);
    companion.acceptUpload(picture);
    startLiveMeeting();
    addStoredPicture(*coordinator->companionSession());
    coordinator->cancelCapture();
    EXPECT_EQ(coordinator->companionSession(), nullptr);
    EXPECT_EQ(surfaces.companionCloses, 1);
    ASSERT_TRUE(test::waitUntil([this] { return !companion.deleted().isEmpty(); }));
    // Comparing the whole list also rules out a second deletion or one of another path.
    EXPECT_EQ(companion.deleted(), QStringList{QString::fromLatin1(picture)});
}

TEST_F(VoiceCaptureCompanionTest, AFailedMeetingKeepsItsCompanionUntilTheNextStart)
{
    const QByteArray picture = companion.picturePath(firstMeetingNote, firstPicture);
    companion.acceptUpload(picture);
    // The setting has to change before the meeting starts, as it decides whether the panel opens
    // then.
    notetaker.setCompanionOpensAutomatically(false);
    startLiveMeeting();
    EXPECT_EQ(surfaces.companionOpens, 0) << "the setting keeps it closed";
    MeetingCompanionSession *session = coordinator->companionSession();
    ASSERT_NE(session, nullptr) << "the draft exists all the same";
    addStoredPicture(*session);

    // The queue refuses the file: the error keeps the session and its upload.
    const QString pending = pathTo(QStringLiteral("pending"));
    // The pending folder is replaced by an ordinary file of the same name, so nothing can be
    // created beneath it and queueing fails. The inner block closes the file but leaves it on
    // disk.
    QDir(pending).removeRecursively();
    {
        QFile blocker(pending);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    deliverMeetingSecond();
    clock.advance(1s);
    stopAndSettle();
    EXPECT_EQ(phase(), PhaseState::error);
    // The same pointer is expected, so the draft is the original session and not a replacement.
    EXPECT_EQ(coordinator->companionSession(), session);
    settle();
    EXPECT_TRUE(companion.deleted().isEmpty());

    // A new capture closes it and gives up what it had stored.
    startLiveVoiceNote();
    EXPECT_EQ(coordinator->companionSession(), nullptr);
    ASSERT_TRUE(test::waitUntil([this] { return !companion.deleted().isEmpty(); }));
    EXPECT_EQ(companion.deleted(), QStringList{QString::fromLatin1(picture)});
}

TEST_F(VoiceCaptureCompanionTest, TheCompanionDemoOpensAPanelWithoutRecording)
{
    // The first entry takes the place of the program name, as in a real argument list.
    coordinator->runDemoSwitches({QStringLiteral("tuvo-cortivane"), QStringLiteral("--demo-companion-panel")});
    EXPECT_EQ(phase(), PhaseState::idle);
    EXPECT_TRUE(coordinator->isMeeting());
    EXPECT_EQ(coordinator->meetingTitle(), QStringLiteral("Design sync — companion demo"));
    ASSERT_NE(coordinator->companionSession(), nullptr);
    EXPECT_EQ(surfaces.companionShownFor, coordinator->companionSession());
    // No capture graph was built and no activity is held, so the demo shows a meeting while the
    // phase stays idle.
    EXPECT_EQ(soundSystem.buildCount(), 0);
    EXPECT_FALSE(activityHeld());
}

} // namespace
