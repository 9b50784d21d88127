/*
 * Sends transcription, speech and chat requests to a scripted backend that releases its answer
 * byte by byte while a virtual clock moves on, to tell limits on silence from limits on total
 * time. A test scripts a trickling reply, starts the coroutine with its result tracked in a shared
 * TaskOutcome, and lets trickle() alternate clock steps with single bytes. ClientReplies tells
 * trickle() when a byte has arrived, which keeps clock and network in step. The reply has to be
 * scripted before the request starts.
 */
#include "AIServiceFixture.h"

#include "ai/ElevenLabsTTSService.h"
#include "ai/OpenAIError.h"
#include "ai/OpenAISpeechService.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QByteArray transcriptionUploadPath = "/functions/v1/ai-proxy/audio/transcriptions";
const QByteArray elevenLabsPath = "/functions/v1/ai-proxy/tts/21m00Tcm4TlvDq8ikWAM";
const QByteArray openAISpeechPath = "/functions/v1/ai-proxy/audio/speech";

// The client's replies, found as their first event reaches them on this thread (their data comes from
// Qt's network thread as queued calls), so a test can wait until a sent byte has really arrived.
class ClientReplies : public QObject
{
public:
    // A filter on the application object sees the events of the objects on its thread, so replies
    // are found without the services handing them over.
    ClientReplies() { QCoreApplication::instance()->installEventFilter(this); }
    ~ClientReplies() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Body bytes the live replies to `path` hold unread.
    qint64 unreadBytes(const QByteArray &path) const
    {
        // A reply deleted meanwhile leaves a null QPointer and is skipped. Live replies to the
        // same path are added together.
        qint64 total = 0;
        for (const QPointer<QNetworkReply> &reply : m_replies) {
            if (reply && reply->url().path().toUtf8() == path)
                total += reply->bytesAvailable();
        }
        return total;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        // A reply gets many events but is stored once; a duplicate entry would make unreadBytes()
        // count its body twice.
        if (auto *reply = qobject_cast<QNetworkReply *>(watched); reply && !m_replies.contains(reply))
            m_replies.append(reply);
        // False passes the event on to its receiver; true would swallow it and the reply would
        // never see its data.
        return false;
    }

private:
    QList<QPointer<QNetworkReply>> m_replies;
};

// Uploads and downloads over a link that is slow but alive: the limit counts silence, not duration.
class SlowLinkTest : public AIServiceTest
{
protected:
    SlowLinkTest()
    {
        // The file closes when the constructor ends, which flushes the bytes before a test uploads
        // them.
        QFile file(folder.filePath(u"note.m4a"_s));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("m4a bytes");
        audioPath = file.fileName();
    }

    // A 70-byte answer that arrives one byte per 10 s of virtual time: 700 s in all.
    static ScriptedReply trickling(QByteArray body, QByteArray contentType)
    {
        return ScriptedReply{.status = 200, .body = std::move(body), .headers = {{"Content-Type", contentType}}, .trickle = true};
    }

    // Sends the next byte of the answer to `path` every 10 s until it is complete or the request has
    // ended; stops early after `bytes` bytes. Each byte is waited for until the client holds it, so
    // virtual time never runs ahead of the link. Answers the virtual seconds spent.
    int trickle(const QByteArray &path, const std::shared_ptr<TaskOutcome> &outcome,
                int bytes = std::numeric_limits<int>::max())
    {
        // Waits for the answer to start, so there is a reply to take bytes from. A request that
        // has already failed ends the wait too.
        EXPECT_TRUE(test::waitUntil([&] { return backend.tricklingReplyCount() > 0 || outcome->done; }, 5000));
        int seconds = 0;
        for (int sent = 0; sent < bytes && !outcome->done;) {
            clock.advance(10s);
            seconds += 10;
            // The clock step itself can end the request. Its 10 s are already counted, but no
            // further byte is sent.
            if (outcome->done)
                break;
            const qsizetype left = backend.trickleBytes();
            ++sent;
            // Compares with the total sent so far, which works because the body stays unread in
            // the reply until it is complete. After the last byte the body may already be
            // consumed, so a finished outcome counts as well.
            EXPECT_TRUE(test::waitUntil([&] { return outcome->done || replies.unreadBytes(path) >= sent; }, 5000))
                << "byte " << sent << " never reached the client";
            if (left == 0)
                break;
        }
        return seconds;
    }

    // Declared ahead of the services, so the filter is in place before they exist and goes after
    // them.
    ClientReplies replies;
    QTemporaryDir folder;
    QString audioPath;
    OpenAISpeechService speech{ai, service, clock};
    ElevenLabsTTSService tts{service, clock};
};

QByteArray seventyBytes(const QByteArray &start, const QByteArray &end)
{
    // Start and end together must not exceed 70 bytes. "ID3" with an empty end gets 67 filler
    // bytes; the transcript's 9 and 2 bytes get 59.
    return start + QByteArray(70 - start.size() - end.size(), 'x') + end;
}

// Turns the transcript into bytes so that all three requests fit one Case type. The task is taken
// by value, so it lives in this coroutine while it is awaited.
QCoro::Task<QByteArray> textAsBytes(QCoro::Task<QString> text)
{
    const QString value = co_await std::move(text);
    co_return value.toUtf8();
}

TEST_F(SlowLinkTest, AnAnswerThatKeepsComingPassesTheOldWholeRequestLimits)
{
    struct Case
    {
        const char *name;
        QByteArray path;
        ScriptedReply reply;
        // A function rather than a task, so the request starts inside the loop, after its reply is
        // scripted.
        std::function<QCoro::Task<QByteArray>()> start;
    };
    const QByteArray transcript = seventyBytes(R"({"text":")", R"("})");
    const QByteArray mp3 = seventyBytes("ID3", "");
    const QList<Case> cases = {
        {"transcription upload (was 600 s in all)", transcriptionUploadPath, trickling(transcript, "application/json"),
         [this] { return textAsBytes(ai.transcribe(audioPath, std::nullopt)); }},
        {"natural-voice download (was 60 s in all)", elevenLabsPath, trickling(mp3, "audio/mpeg"),
         [this] { return tts.synthesize(u"Read me"_s, ElevenLabsTTSService::defaultVoiceID); }},
        {"speech download (was 25 s in all)", openAISpeechPath, trickling(mp3, "audio/mpeg"),
         [this] { return speech.synthesize(u"Read me"_s, u"nova"_s, std::nullopt); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", c.path, c.reply);
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<QByteArray> running = c.start();
        QCoro::Task<> tracked = trackOutcome(std::move(running), outcome);
        // 70 bytes at 10 s each make 700 s, beyond the 600, 60 and 25 s in the case names. A
        // request cut off earlier would give a smaller number.
        EXPECT_EQ(trickle(c.path, outcome), 700);
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 5000));
        EXPECT_FALSE(outcome->error) << "a byte every 10 s keeps the request alive";
    }
}

TEST_F(SlowLinkTest, SixHundredSecondsOfSilenceEndAnUploadAsATimeout)
{
    backend.on("POST", transcriptionUploadPath, trickling(seventyBytes(R"({"text":")", R"("})"), "application/json"));
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> tracked = trackOutcome(ai.transcribe(audioPath, std::nullopt), outcome);
    EXPECT_EQ(trickle(transcriptionUploadPath, outcome, 30), 300) << "five minutes of a slow answer, then the server goes quiet";
    clock.advance(590s);
    // Lets a time-out that fired too early reach the outcome before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done) << "not yet ten minutes without a byte";
    // Silence since the 30th byte is now 590 + 40 = 630 s, past the 600 s limit.
    clock.advance(40s);
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 5000));
    ASSERT_TRUE(outcome->error);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const BackendError &error) {
        EXPECT_EQ(error.kind(), BackendErrorKind::timeout) << "the transport error passes unchanged";
    } catch (...) {
        ADD_FAILURE() << "not a transport time-out";
    }
    EXPECT_FALSE(ai.isProcessing());
}

TEST_F(SlowLinkTest, AChatAnswerStillEndsAfterSixtySecondsInAll)
{
    backend.on("POST", chatPath, trickling(seventyBytes(R"({"choices":[{"message":{"content":")", R"("}}]})"), "application/json"));
    auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> tracked = trackOutcome(ai.complete(u"Say hi"_s, 10), outcome);
    const int seconds = trickle(chatPath, outcome);
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 5000));
    // Gives 60 if the end is seen right after the sixth clock step, 70 if only after the seventh.
    EXPECT_LE(seconds, 70) << "cut off at 60 s although bytes kept coming";
    ASSERT_TRUE(outcome->error);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const OpenAIError &error) {
        // Chat reports the time-out as its own error type, whereas transcription lets the
        // BackendError through.
        EXPECT_EQ(error.kind(), OpenAIErrorKind::networkError);
    } catch (...) {
        ADD_FAILURE() << "not the chat's network error";
    }
}

} // namespace
} // namespace quorvel::test
