// Writes a recording through AacFileWriter, says so, and waits to be killed: the file left behind is
// what a crash or a kill leaves of a recording in progress.
#include "audio/AacFileWriter.h"

#include <QtCore/QString>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double seconds = std::atof(argv[2]);
    quorvel::AudioRecorderSettings settings;
    quorvel::AacFileWriter writer(path, settings);
    std::vector<float> block(1024);
    const auto total = qint64(seconds * settings.sampleRate);
    for (qint64 written = 0; written < total; written += qint64(block.size())) {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(written + qint64(i)) / settings.sampleRate));
        writer.write(block.data(), qsizetype(block.size()));
    }
    std::puts("written");
    std::fflush(stdout);
    for (;;)
        pause();
}
