#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// The focus session's background loops, made from sine pads and filtered noise so that the end of each file
// runs on into its start: every tone and swell fits a whole number of periods into the loop, and noise
// is cross-faded across the loop point.
// The build runs `focus-loop-generator` (target `focus_loops`) into `<build>/share/quorvel/sounds`, 10 s each;
// the pads are two whole-hertz carriers beating at 12, 16 or 20 Hz. They are installed under share/quorvel/sounds.
constexpr int focusLoopSampleRate = 48000;

struct FocusLoop
{
    std::string resourceName;
    // Interleaved stereo, 16-bit.
    std::vector<std::int16_t> samples;
};

// The six loops, each `seconds` long (a whole number of seconds).
std::vector<FocusLoop> makeFocusLoops(int seconds);

// A canonical 48 kHz 16-bit stereo WAV file; false when it cannot be written.
bool writeFocusLoopWav(const std::filesystem::path &file, const std::vector<std::int16_t> &samples);

} // namespace quorvel
