// A one-hour recording is transcribed in chunks: its length is probed, each 15-minute chunk is decoded
// and encoded again, read and sent. All of that is seconds of work, and none of it may hold the window:
// a heartbeat timer on the UI thread measures the longest time it could not run.
//
// Figure: ui_stall_ms, the longest gap between two heartbeats beyond their interval (budget 50 ms). The
// backend is a local sink on its own thread: it signs the run's account in, as the app signs in, and drops each
// upload to the AI proxy, answering with a short text.
// ui_stall_waiting_ms is how long in that gap the UI thread was ready to run but had no CPU (the
// kernel's run-queue wait), ui_stall_running_ms how long it ran: on a loaded machine a long gap that is
// nearly all waiting is the scheduler's, not work on the UI thread. ui_stall_own_ms is the longest gap
// less its run-queue wait: what the thread's own work and blocking cost, the stall a quiet machine shows. Run it in its own session (setsid), as a desktop app runs, so the kernel's
// session groups do not share its CPU time with the shell's other jobs. The run's account signs in through the auth
// client's password grant, since the AI proxy takes only the signed-in session's requests. A refused sign-in or a
// transcription that fails prints FAILED with its error and exits 1; one not over within kRunBound (5 minutes)
// prints FAILED with how many uploads the sink answered and exits 2.

#include "BudgetReporter.h"

#include "ai/OpenAIService.h"
#include "analytics/AnalyticsService.h"
#include "audio/AacFileWriter.h"
#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "gateway/SupabaseService.h"
#include "preferences/InMemoryPreferences.h"
#include "secrets/InMemorySecretStore.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace quorvel;

namespace {

constexpr double kRecordingSeconds = 3600;
constexpr int kHeartbeatMs = 2;
constexpr double kBudgetMs = 50;
// The whole run's bound: five times a loaded machine's debug run. The sink answers at once, so a run past it
// has a chunk that got no answer, which the product's own upload limit would let wait ten minutes.
constexpr std::chrono::seconds kRunBound{300};

// The backend of the run: a password sign-in gets a session, and the AI proxy reads each upload to its end,
// drops the body and answers with a short transcript. It counts the uploads it saw, so a run that gets no answer
// says whether the upload reached it whole.
class ProxySink : public QObject
{
public:
    void start()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        port = m_server.serverPort();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
                // A connection the client closed takes its half-read request with it.
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_requests.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    std::atomic<quint16> port = 0;
    std::atomic<int> requestsBegun = 0;
    std::atomic<int> requestsAnswered = 0;
    // Of the request being read: the body bytes announced and received so far.
    std::atomic<qint64> lastExpected = 0;
    std::atomic<qint64> lastReceived = 0;

private:
    struct Request
    {
        QByteArray head;
        qint64 expected = -1;
        qint64 received = 0;
        bool signIn = false;
    };

    void onReadable(QTcpSocket *socket)
    {
        Request &request = m_requests[socket];
        QByteArray chunk = socket->readAll();
        if (request.expected < 0) {
            request.head += chunk;
            const qsizetype end = request.head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            request.expected = 0;
            for (const QByteArray &line : request.head.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    request.expected = line.mid(15).trimmed().toLongLong();
            }
            chunk = request.head.mid(end + 4);
            request.signIn = request.head.startsWith("POST /auth/v1/token?");
            if (!request.signIn) {
                ++requestsBegun;
                lastExpected = request.expected;
            }
        }
        request.received += chunk.size();
        if (!request.signIn)
            lastReceived = request.received;
        if (request.received < request.expected)
            return;
        const bool signIn = request.signIn;
        m_requests.remove(socket);
        if (signIn) {
            answer(socket, session());
            return;
        }
        answer(socket, R"({"text":"A quarter of an hour of talk.","language":"english"})");
        ++requestsAnswered;
    }

    static void answer(QTcpSocket *socket, const QByteArray &body)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // An hour's session: the run never needs it refreshed.
    static QByteArray session()
    {
        return QByteArrayLiteral(R"({"access_token":"bench-access-token","token_type":"bearer","expires_in":3600,)"
                                 R"("refresh_token":"bench-refresh-token","user":{"id":"6f1c2a3b-0000-4000-8000-00000000be01",)"
                                 R"("email":"bench@example.com","created_at":"2026-01-01T00:00:00Z"}})");
    }

    QTcpServer m_server{this};
    QHash<QTcpSocket *, Request> m_requests;
};

// Nanoseconds the calling thread has run and has waited, ready to run, for a CPU (Linux schedstat).
struct ThreadTimes
{
    qint64 runningNs = 0;
    qint64 waitingNs = 0;
};

ThreadTimes threadTimes()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 2 ? ThreadTimes{fields[0].toLongLong(), fields[1].toLongLong()} : ThreadTimes{};
}

// One hour of a quiet two-tone signal at 16 kHz, written in ten-second pieces.
void writeRecording(const QString &path)
{
    constexpr int rate = 16000;
    AacFileWriter writer(path, AudioRecorderSettings{.sampleRate = rate, .channels = 1, .bitRate = 48000});
    std::vector<float> piece(size_t(rate) * 10);
    qint64 sample = 0;
    for (int second = 0; second < int(kRecordingSeconds); second += 10) {
        for (float &value : piece) {
            const double t = double(sample++) / rate;
            value = float(0.2 * std::sin(2 * std::numbers::pi * 220 * t) + 0.1 * std::sin(2 * std::numbers::pi * 330 * t));
        }
        writer.write(piece.data(), qsizetype(piece.size()));
    }
    writer.finish();
}

// The run's account signed in as the app signs a user in: the auth client's password grant, then the gateway
// told. The AI proxy takes only requests of the signed-in session. Empty when it worked, else why not.
QCoro::Task<QString> signIn(SupabaseService &supabase)
{
    try {
        const BackendSession session = co_await supabase.client().auth().signInWithPassword(
            QStringLiteral("bench@example.com"), QStringLiteral("bench-password"));
        supabase.publishSignedIn(session.user);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

struct Rig
{
    Rig()
    {
        sinkThread.start();
        sink.moveToThread(&sinkThread);
        QMetaObject::invokeMethod(&sink, [this] { sink.start(); }, Qt::BlockingQueuedConnection);
        url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(sink.port.load()));
        recording = folder.filePath(QStringLiteral("meeting.m4a"));
        writeRecording(recording);
    }
    ~Rig()
    {
        sinkThread.quit();
        sinkThread.wait();
    }

    ProxySink sink;
    QThread sinkThread;
    QUrl url;
    QTemporaryDir folder;
    QString recording;
};

Rig *g_rig = nullptr;
bool g_failed = false;

struct Outcome
{
    bool finished = false;
    QString text;
    QString failure;
};

// QCoro::waitFor never returns from a task that throws: the failure is caught and kept here instead.
QCoro::Task<> transcribeInto(OpenAIService &ai, QString path, Outcome &outcome, QEventLoop &loop)
{
    try {
        outcome.text = co_await ai.transcribe(std::move(path), std::nullopt);
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    outcome.finished = true;
    loop.quit();
}

// Ends the program at once: the transcription still out cannot be cancelled, and must not outlive its service.
[[noreturn]] void failUnanswered(const ProxySink &sink)
{
    std::printf("FAILED: the transcription did not end within %lld s; the proxy sink answered %d of the %d uploads it "
                "began to read (the last: %lld of %lld body bytes received)\n",
                qlonglong(kRunBound.count()), sink.requestsAnswered.load(), sink.requestsBegun.load(),
                qlonglong(sink.lastReceived.load()), qlonglong(sink.lastExpected.load()));
    std::fflush(stdout);
    std::_Exit(2);
}

void BM_ChunkedTranscriptionOfOneHour(benchmark::State &state)
{
    Rig &rig = *g_rig;
    InMemorySecretStore secrets;
    SecretSessionStore sessions(secrets);
    const QString anonKey = QStringLiteral("bench-anon-key");
    BackendClient client(rig.url, anonKey, sessions, Clock::system(),
                         BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("session")});
    InMemoryPreferences standard;
    InMemoryPreferences shared;
    InMemoryAnalyticsService analytics;
    NotificationCenter notifications;
    SupabaseService supabase(SupabaseService::Collaborators{client, SupabaseConfig{rig.url, anonKey}, standard, shared,
                                                           analytics, Clock::system(), notifications});
    SequentialUuidSource uuids;
    OpenAIService ai(OpenAIService::Collaborators{supabase, Clock::system(), uuids});
    if (const QString refused = QCoro::waitFor(signIn(supabase)); !refused.isEmpty()) {
        std::printf("FAILED: the sign-in was refused: %s\n", qPrintable(refused));
        state.SkipWithError("the sign-in failed");
        g_failed = true;
        return;
    }

    double worstStallMs = 0;
    ThreadTimes worstStallTimes;
    double worstOwnStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceBeat;
        double longestGapMs = 0;
        ThreadTimes longestGapTimes;
        ThreadTimes before = threadTimes();
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(kHeartbeatMs);
        QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
            const double gapMs = double(sinceBeat.nsecsElapsed()) / 1e6;
            const ThreadTimes now = threadTimes();
            worstOwnStallMs =
                std::max(worstOwnStallMs, gapMs - double(now.waitingNs - before.waitingNs) / 1e6 - kHeartbeatMs);
            if (gapMs > longestGapMs) {
                longestGapMs = gapMs;
                longestGapTimes = {now.runningNs - before.runningNs, now.waitingNs - before.waitingNs};
            }
            before = now;
            sinceBeat.restart();
        });
        sinceBeat.start();
        heartbeat.start();
        Outcome outcome;
        QEventLoop loop;
        QTimer::singleShot(kRunBound, &loop, &QEventLoop::quit);
        QCoro::Task<> running = transcribeInto(ai, rig.recording, outcome, loop);
        if (!outcome.finished)
            loop.exec();
        heartbeat.stop();
        if (!outcome.finished)
            failUnanswered(rig.sink);
        if (!outcome.failure.isEmpty()) {
            std::printf("FAILED: the transcription ended with an error: %s\n", qPrintable(outcome.failure));
            state.SkipWithError("the transcription failed");
            g_failed = true;
            break;
        }
        benchmark::DoNotOptimize(outcome.text);
        if (longestGapMs - kHeartbeatMs > worstStallMs) {
            worstStallMs = longestGapMs - kHeartbeatMs;
            worstStallTimes = longestGapTimes;
        }
    }
    if (g_failed)
        return;
    state.counters["ui_stall_ms"] = worstStallMs;
    state.counters["ui_stall_waiting_ms"] = double(worstStallTimes.waitingNs) / 1e6;
    state.counters["ui_stall_running_ms"] = double(worstStallTimes.runningNs) / 1e6;
    state.counters["ui_stall_own_ms"] = worstOwnStallMs;
    std::printf("UI thread's longest stall during the chunked transcription of a one-hour file: %.1f ms "
                "(budget %.0f ms) %s; in that gap it waited %.1f ms for a CPU and ran %.1f ms\n",
                worstStallMs, kBudgetMs, worstStallMs <= kBudgetMs ? "within budget" : "OVER BUDGET",
                double(worstStallTimes.waitingNs) / 1e6, double(worstStallTimes.runningNs) / 1e6);
    std::printf("Longest gap less its wait for a CPU: %.1f ms (budget %.0f ms) %s\n", worstOwnStallMs, kBudgetMs,
                worstOwnStallMs <= kBudgetMs ? "within budget" : "OVER BUDGET");
}
// One transcription of the hour: its longest stall is the figure, and a second run only doubled the wait.
BENCHMARK(BM_ChunkedTranscriptionOfOneHour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Rig rig;
    g_rig = &rig;
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
