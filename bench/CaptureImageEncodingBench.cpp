// A 24-megapixel camera photo (6000×4000 JPEG) re-encoded for a capture: decoded straight to 2048 px on
// its longer side and written as a JPEG at quality 0.8, on one thread. Budget: 200 ms (Release, one core).
#include "BudgetReporter.h"

#include "CaptureImageEncoding.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <algorithm>

namespace {

constexpr double kBudgetMilliseconds = 200;

// Smooth shading with fine noise and hard edges, so the JPEG is as busy as a photo's.
QByteArray cameraPhoto()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 noise(42);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int base = (x * 255 / image.width() + y * 255 / image.height()) / 2;
            const int n = grain(noise);
            line[x] = qRgb(std::clamp(base + n, 0, 255), std::clamp(255 - base + n, 0, 255), std::clamp((x ^ y) % 256 + n, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 9));
    for (int i = 0; i < 40; ++i)
        painter.drawRect(150 * i, 100 * i, 1200, 800);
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
    static const QByteArray bytes = cameraPhoto();
    return bytes;
}

void reencodeForCapture(benchmark::State &state)
{
    const QByteArray &source = photo();
    for (auto _ : state) {
        std::optional<QByteArray> jpeg = quorvel::CaptureImageEncoding::jpegData(source, 2048, 0.8);
        if (!jpeg) {
            state.SkipWithError("the photo did not encode");
            return;
        }
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["source_MB"] = double(source.size()) / 1e6;
}
// Process CPU time: Qt may scale on helper threads, and the budget is for one core's work.
BENCHMARK(reencodeForCapture)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    photo();
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string name = "reencodeForCapture/iterations:20/process_time";
    const double milliseconds = reporter.cpuSeconds(name) * 1e3;
    if (milliseconds < 0)
        return 0;
    // Processor time of the whole process: what one core spends, whatever else the machine runs.
    std::printf("\n6000x4000 JPEG to 2048 px at 0.8: %.1f ms of processor time (%.1f ms wall), %.2f of the %.0f ms budget\n",
                milliseconds, reporter.seconds(name) * 1e3, milliseconds / kBudgetMilliseconds, kBudgetMilliseconds);
    return 0;
}
