// At launch the upload queue reads every pending capture back from disk (record beside its audio),
// oldest recording first. 1,000 waiting recordings is far beyond normal use; reading them must stay
// well under a second so launch is not held up.

#include "BuiltWith.h"

#include "capture/PendingCaptureStore.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace quorvel;

namespace {

constexpr int kCaptures = 1000;

// A store folder with 1,000 realistic records (meetings with metadata, some with progress) and audio.
const QString &storeFolder()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const PendingCaptureStore store(folder.path());
        const QString source = QDir(folder.path()).filePath(QStringLiteral("source.m4a"));
        for (int i = 0; i < kCaptures; ++i) {
            QFile audio(source);
            audio.open(QIODevice::WriteOnly);
            audio.write(QByteArray(4096, 'a'));
            audio.close();
            PendingCapture capture(QUuid::createUuid(), i % 3 == 0 ? PendingCapture::Kind::meeting : PendingCapture::Kind::voiceNote,
                                   QString(), 60.0 + i, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(qint64((i * 7919) % kCaptures) * 60),
                                   std::nullopt, std::nullopt, QStringLiteral("🎤 Processing voice note..."),
                                   std::nullopt, std::nullopt, PendingCapture::Origin::uploadFailed,
                                   PendingCapture::Status::waiting(), QUuid::createUuid());
            if (capture.kind == PendingCapture::Kind::meeting)
                capture.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","platform":"zoom","duration_seconds":1800.5}})");
            if (i % 4 == 0) {
                capture.uploadedPath = QStringLiteral("USER/") + capture.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a");
                capture.attempts = 2;
                capture.lastError = QStringLiteral("The internet connection appears to be offline.");
                capture.lastErrorIsConnectivity = true;
                capture.nextAttemptAt = capture.recordedAt.addSecs(300);
            }
            QCoro::waitFor(store.adopt(source, capture));
        }
        return folder.path();
    }();
    return path;
}

void BM_RecoverPendingCapturesAtLaunch(benchmark::State &state)
{
    const QString folder = storeFolder();
    qsizetype count = 0;
    for (auto _ : state) {
        const PendingCaptureStore store(folder); // a fresh store, as after a relaunch
        const QList<PendingCapture> captures = store.all();
        count = captures.size();
        benchmark::DoNotOptimize(captures.constData());
    }
    state.counters["captures"] = double(count);
}
BENCHMARK(BM_RecoverPendingCapturesAtLaunch)->Unit(benchmark::kMillisecond);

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
