/*
 * Writes each generated loop into the given folder and stops at the first failure, exiting with 2
 * without a folder argument and 1 for a failed write.
 */
#include "FocusLoopSynth.h"

#include <cstdlib>
#include <iostream>

// focus-loop-generator <folder> [seconds]: writes the six focus loops as <resource name>.wav.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: focus-loop-generator <folder> [seconds]\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Text that isn't a number gives 0, which makeFocusLoops raises to one second.
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const quorvel::FocusLoop &loop : quorvel::makeFocusLoops(seconds)) {
        if (!quorvel::writeFocusLoopWav(folder / (loop.resourceName + ".wav"), loop.samples)) {
            std::cerr << "focus-loop-generator: cannot write " << (folder / loop.resourceName).string() << ".wav\n";
            return 1;
        }
    }
    return 0;
}
