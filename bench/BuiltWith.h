#pragma once

#include <cstdio>
#include <string>

// The compiler and optimisation a benchmark was built with, printed beside its figures: the same code can
// measure differently under another compiler, and a debug build's figures say nothing about a user's.
inline std::string builtWith()
{
#if defined(__clang__)
    std::string compiler = "clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "."
                           + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    std::string compiler = "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "."
                           + std::to_string(__GNUC_PATCHLEVEL__);
#else
    std::string compiler = "an unknown compiler";
#endif
#if defined(__OPTIMIZE__)
    return compiler + ", optimised";
#else
    return compiler + ", not optimised (a debug build: its figures are not a user's)";
#endif
}

inline void printBuiltWith()
{
    std::printf("Built with %s\n", builtWith().c_str());
    std::fflush(stdout);
}
