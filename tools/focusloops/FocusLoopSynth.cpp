#include "FocusLoopSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace quorvel {

namespace {

constexpr double twoPi = 6.283185307179586;

struct Stereo
{
    std::vector<double> left, right;
};

// Two carriers a beat apart, with a soft fifth above and one slow swell per loop. Whole-hertz tones fill a
// whole-second loop with whole periods.
Stereo pad(int frames, double carrier, double beat)
{
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    const double seconds = double(frames) / focusLoopSampleRate;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / focusLoopSampleRate;
        const double swell = 0.8 + 0.2 * std::sin(twoPi * t / seconds);
        const double low = std::sin(twoPi * carrier * t);
        const double high = std::sin(twoPi * (carrier + beat) * t);
        const double fifth = 0.25 * std::sin(twoPi * carrier * 1.5 * t);
        out.left[i] = 0.22 * swell * (low + 0.8 * high + fifth);
        out.right[i] = 0.22 * swell * (0.8 * low + high + fifth);
    }
    return out;
}

struct NoiseShape
{
    // One-pole low-pass and high-pass corner frequencies.
    double lowPassHz;
    double highPassHz;
    // Swells per loop (whole numbers keep the loop seamless) and their depth.
    int swells;
    double swellDepth;
    double level;
    unsigned seed;
};

std::vector<double> filteredNoise(int frames, const NoiseShape &shape, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    const double lowAlpha = 1.0 - std::exp(-twoPi * shape.lowPassHz / focusLoopSampleRate);
    const double highAlpha = 1.0 - std::exp(-twoPi * shape.highPassHz / focusLoopSampleRate);
    double low = 0, highBase = 0;
    // A second of settling first, so the filters start from their running state.
    std::vector<double> out(frames);
    for (int i = -focusLoopSampleRate; i < frames; ++i) {
        low += lowAlpha * (white(random) - low);
        highBase += highAlpha * (low - highBase);
        if (i >= 0)
            out[i] = low - highBase;
    }
    return out;
}

// Noise of `frames` whose end runs on into its start: the sound after the end is faded into the beginning.
std::vector<double> loopedNoise(int frames, const NoiseShape &shape, unsigned seed)
{
    const int fade = std::min(frames / 4, focusLoopSampleRate / 2);
    const std::vector<double> source = filteredNoise(frames + fade, shape, seed);
    std::vector<double> out(source.begin(), source.begin() + frames);
    for (int i = 0; i < fade; ++i) {
        const double rise = std::sin(0.5 * 3.141592653589793 * (double(i) + 0.5) / fade);
        const double fall = std::cos(0.5 * 3.141592653589793 * (double(i) + 0.5) / fade);
        out[i] = source[i] * rise + source[frames + i] * fall;
    }
    return out;
}

Stereo noise(int frames, const NoiseShape &shape)
{
    Stereo out{loopedNoise(frames, shape, shape.seed), loopedNoise(frames, shape, shape.seed + 1)};
    double peak = 1e-9;
    for (int i = 0; i < frames; ++i)
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    const double seconds = double(frames) / focusLoopSampleRate;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / focusLoopSampleRate;
        const double swell = 1.0 - shape.swellDepth * (0.5 + 0.5 * std::cos(twoPi * shape.swells * t / seconds));
        const double gain = shape.level * swell / peak;
        out.left[i] *= gain;
        out.right[i] *= gain;
    }
    return out;
}

std::vector<std::int16_t> interleave(const Stereo &sound)
{
    std::vector<std::int16_t> out(sound.left.size() * 2);
    for (size_t i = 0; i < sound.left.size(); ++i) {
        out[2 * i] = std::int16_t(std::lround(std::clamp(sound.left[i], -1.0, 1.0) * 32767.0));
        out[2 * i + 1] = std::int16_t(std::lround(std::clamp(sound.right[i], -1.0, 1.0) * 32767.0));
    }
    return out;
}

void putLittle(std::ofstream &file, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        file.put(char((value >> (8 * i)) & 0xff));
}

} // namespace

std::vector<FocusLoop> makeFocusLoops(int seconds)
{
    const int frames = std::max(1, seconds) * focusLoopSampleRate;
    return {
        {"FocusPad_Calm_12Hz_48k", interleave(pad(frames, 174, 12))},
        {"FocusPad_Balanced_16Hz_48k", interleave(pad(frames, 196, 16))},
        {"FocusPad_Deep_20Hz_48k", interleave(pad(frames, 220, 20))},
        // Brighter noise with quicker swells to keep attention up.
        {"Focus_ADHDboost_48k", interleave(noise(frames, {2400, 180, 4, 0.35, 0.35, 11}))},
        // Dark, even noise.
        {"Focus_CalmCoding_48k", interleave(noise(frames, {600, 40, 1, 0.2, 0.4, 23}))},
        // Mid-band room noise that masks voices, with a slow rise and fall.
        {"Focus_CafeMask_48k", interleave(noise(frames, {1500, 250, 2, 0.3, 0.4, 37}))},
    };
}

bool writeFocusLoopWav(const std::filesystem::path &file, const std::vector<std::int16_t> &samples)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    putLittle(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittle(out, 16, 4);
    putLittle(out, 1, 2); // PCM
    putLittle(out, 2, 2);
    putLittle(out, focusLoopSampleRate, 4);
    putLittle(out, focusLoopSampleRate * 4, 4);
    putLittle(out, 4, 2);
    putLittle(out, 16, 2);
    out.write("data", 4);
    putLittle(out, dataBytes, 4);
    for (std::int16_t sample : samples)
        putLittle(out, std::uint16_t(sample), 2);
    return bool(out.flush());
}

} // namespace quorvel
