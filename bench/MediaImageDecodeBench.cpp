// A 12-megapixel photo (4000×3000 JPEG) as the media library's cards decode it: on a worker thread,
// straight to 600 px on its longer side. Budget: 60 ms (ci build).
#include "BudgetReporter.h"

#include "media/MacMediaImageState.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Only scales the printed figure: a 90 ms decode is reported as 1.50 of the budget, and the exit
// code stays 0.
constexpr double kBudgetMilliseconds = 60;

// Shading with grain and hard edges, so the JPEG is as busy as a photo's.
QByteArray photoBytes()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    // The fixed seed repeats the same grain on each run with the same standard library, so results
    // stay comparable.
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Two ramps averaged, so base runs from 0 to 254: at x 2000, y 1500 both give 127.
            // Near the ends the grain would leave 0 to 255, hence the clamps below.
            const int base = (x * 255 / image.width() + y * 255 / image.height()) / 2;
            const int n = grain(noise);
            line[x] = qRgb(std::clamp(base + n, 0, 255), std::clamp(255 - base + n, 0, 255), std::clamp((x ^ y) % 256 + n, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 7));
    for (int i = 0; i < 30; ++i)
        painter.drawRect(130 * i, 90 * i, 900, 600);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

const QByteArray &photo()
{
    // Encoded once, on the first call. main makes that call before the benchmarks start, which
    // keeps drawing and compressing out of the timings.
    static const QByteArray bytes = photoBytes();
    return bytes;
}

// The calling thread's processor time so far: what the decode itself costs, whatever else the machine runs.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Appended to on the pool's worker and read by main after the runs. It needs no lock because
// result() waits for one decode before the next starts.
std::vector<double> workerMilliseconds;

void decodeCardThumbnail(benchmark::State &state)
{
    const QByteArray &source = photo();
    for (auto _ : state) {
        // Waiting on result() keeps source valid for the lambda's reference and puts the hand-over
        // to the pool into the wall time. Both clock readings sit inside the lambda, since the
        // thread clock counts only the thread that calls it.
        std::optional<QImage> image = QtConcurrent::run([&source] {
                                          const double start = threadMilliseconds();
                                          std::optional<QImage> decoded = quorvel::MacMediaImageState::decodeThumbnail(source, 600);
                                          workerMilliseconds.push_back(threadMilliseconds() - start);
                                          return decoded;
                                      }).result();
        if (!image || std::max(image->width(), image->height()) > 600) {
            state.SkipWithError("the photo did not decode to 600 px");
            return;
        }
        benchmark::DoNotOptimize(image);
    }
    state.counters["source_MB"] = double(source.size()) / 1e6;
}
// Wall time is used because the benchmark's own thread merely waits. These settings become part of
// the name main looks up, so a changed iteration count must be changed there too.
BENCHMARK(decodeCardThumbnail)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the default has to be
    // in place before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    photo();
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double milliseconds = reporter.seconds("decodeCardThumbnail/iterations:20/real_time") * 1e3;
    if (milliseconds < 0)
        return 0;
    std::printf("\n4000x3000 JPEG to 600 px on a worker: %.1f ms, %.2f of the %.0f ms budget\n", milliseconds,
                milliseconds / kBudgetMilliseconds, kBudgetMilliseconds);
    // With no decode recorded, the average would divide by zero and the minimum would dereference
    // the end.
    if (!workerMilliseconds.empty())
        std::printf("  the worker's processor time: %.1f ms on average, %.1f ms at least (a busy machine stretches the wall "
                    "time, not this)\n",
                    std::accumulate(workerMilliseconds.cbegin(), workerMilliseconds.cend(), 0.0) / double(workerMilliseconds.size()),
                    *std::min_element(workerMilliseconds.cbegin(), workerMilliseconds.cend()));
    return 0;
}
