#pragma once

#include "audio/AacFileWriter.h"

#include <QtCore/QList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel::test {

inline QList<float> sine(double frequency, double seconds, int sampleRate = 44100, float amplitude = 0.5f)
{
    QList<float> samples(qsizetype(seconds * sampleRate));
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate));
    return samples;
}

// Writes `seconds` of a 440 Hz tone through the recorder's writer; without `finish` the file is left
// as a killed recording leaves it.
inline QString writeToneFile(const QString &path, double seconds, bool finish = true)
{
    AacFileWriter writer(path, AudioRecorderSettings{});
    const QList<float> tone = sine(440, seconds);
    writer.write(tone.constData(), tone.size());
    if (finish)
        writer.finish();
    return path;
}

// The strongest frequency (2 Hz steps between 100 and 2000 Hz) of the middle quarter second.
inline double toneFrequency(const QList<float> &samples, int sampleRate)
{
    const qsizetype length = std::min<qsizetype>(sampleRate / 4, samples.size());
    const float *window = samples.constData() + (samples.size() - length) / 2;
    double best = 0;
    double bestPower = -1;
    // Goertzel per frequency: the same |DFT|² as summing cos and sin, without two trig calls per sample
    // (951 frequencies of a quarter second took about a second in a debug build).
    for (int frequency = 100; frequency <= 2000; frequency += 2) {
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
        double previous = 0;
        double beforePrevious = 0;
        for (qsizetype i = 0; i < length; ++i) {
            const double current = double(window[i]) + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

// Mean power of one frequency over the whole signal (Goertzel), to tell the tones of a mix apart.
inline double tonePower(const QList<float> &samples, int sampleRate, double frequency)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (const float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return samples.isEmpty() ? 0 : power / double(samples.size()) / double(samples.size());
}

} // namespace quorvel::test
