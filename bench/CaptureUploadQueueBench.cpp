// Hundreds of recordings failing at once (offline with a full back-log) must not freeze the app: one
// kick makes one attempt and returns, the next attempts follow from the event loop, and the whole
// back-log is worked through quickly because the store stays in memory between attempts.
//
// Figures: first_kick_ms is the kick a trigger makes (the longest over the iterations); the turns are
// the event-loop turns while the attempts run (each holds the UI thread that long; the records are
// written on workers, so a turn never waits for the disk); the iteration time runs from that kick
// until every capture has had its attempt.

#include "BuiltWith.h"

#include "CaptureUploadQueue.h"
#include "UploadBackends.h"

#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace quorvel;

namespace {

constexpr int kFailingCaptures = 800;
const QUuid kUser = QUuid(QStringLiteral("7c0b7a52-5f8e-4d5e-9a51-0f3f1c2b9d11"));

// The offline backend the demo uses, counting the attempts that reach it.
class CountingOfflineBackend final : public CaptureUploadBackend
{
public:
    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override
    {
        ++attempts;
        return m_offline.entryStatus(id);
    }
    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override
    {
        return m_offline.uploadAudio(std::move(filePath), entryId);
    }
    QCoro::Task<> insertRow(PendingCaptureInsert insert) override { return m_offline.insertRow(std::move(insert)); }
    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override
    {
        return m_offline.requestTranscription(std::move(storagePath), entryId);
    }

    int attempts = 0;

private:
    OfflineCaptureUploadBackend m_offline;
};

// 800 waiting voice notes and meetings of the signed-in account, all due, as a long offline spell leaves them.
void fillStore(const QString &folder)
{
    const PendingCaptureStore store(folder);
    const QString source = QDir(folder).filePath(QStringLiteral("source.m4a"));
    const QDateTime first = QDateTime(QDate(2026, 11, 2), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kFailingCaptures; ++i) {
        QFile audio(source);
        audio.open(QIODevice::WriteOnly);
        audio.write(QByteArray(4096, 'a'));
        audio.close();
        const bool meeting = i % 3 == 0;
        PendingCapture capture(QUuid::createUuid(), meeting ? PendingCapture::Kind::meeting : PendingCapture::Kind::voiceNote,
                               QString(), 60.0 + i, first.addSecs(qint64(i) * 90), std::nullopt, std::nullopt,
                               meeting ? QStringLiteral("🎙️ Processing meeting recording…")
                                       : QStringLiteral("🎤 Processing voice note..."),
                               std::nullopt, std::nullopt, PendingCapture::Origin::uploadFailed,
                               PendingCapture::Status::waiting(), kUser);
        if (meeting)
            capture.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","platform":"zoom","duration_seconds":1800.5}})");
        QCoro::waitFor(store.adopt(source, capture));
    }
}

void BM_KickWithEveryCaptureFailing(benchmark::State &state)
{
    double firstKickMs = 0;
    double longestKickMs = 0;
    std::vector<double> turns;
    for (auto _ : state) {
        QTemporaryDir folder;
        fillStore(folder.path());

        // A relaunch: a fresh store, read once when the queue starts.
        PendingCaptureStore store(folder.path());
        CountingOfflineBackend backend;
        OwnerBoundBackend ownerBound(backend, store, [] { return std::optional<QUuid>(kUser); });
        PendingCaptureUploader uploader(store, ownerBound, Clock::system());
        NotificationCenter notifications;
        CaptureUploadQueue queue(CaptureUploadQueue::Collaborators{
            .store = store,
            .uploader = uploader,
            .currentUserId = [] { return std::optional<QUuid>(kUser); },
            .deleteServerEntry = [](QUuid) -> QCoro::Task<> { co_return; },
            .otherInstanceRunning = [] { return false; },
            .clock = Clock::system(),
            .notifications = notifications,
            .normalLaunch = false, // lists what is stored; the kicks below stand in for the triggers
        });
        queue.start();

        using Steady = std::chrono::steady_clock;
        const auto began = Steady::now();
        queue.kick();
        const auto kicked = Steady::now();
        firstKickMs = std::max(firstKickMs, std::chrono::duration<double, std::milli>(kicked - began).count());
        longestKickMs = std::max(longestKickMs, firstKickMs);
        // Every other attempt starts from the event loop; each turn is one attempt.
        while (backend.attempts < kFailingCaptures || queue.activeId()) {
            const auto turn = Steady::now();
            QCoreApplication::processEvents();
            turns.push_back(std::chrono::duration<double, std::milli>(Steady::now() - turn).count());
            longestKickMs = std::max(longestKickMs, turns.back());
        }
        const auto done = Steady::now();
        state.SetIterationTime(std::chrono::duration<double>(done - began).count());
        if (backend.attempts != kFailingCaptures || queue.items().size() != kFailingCaptures)
            state.SkipWithError("not every capture was attempted once and listed");
    }
    state.counters["captures"] = kFailingCaptures;
    std::sort(turns.begin(), turns.end());
    state.counters["first_kick_ms"] = firstKickMs;
    state.counters["median_turn_ms"] = turns.empty() ? 0 : turns[turns.size() / 2];
    state.counters["p99_turn_ms"] = turns.empty() ? 0 : turns[turns.size() * 99 / 100];
    state.counters["longest_turn_ms"] = longestKickMs;
}
BENCHMARK(BM_KickWithEveryCaptureFailing)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    printBuiltWith();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
