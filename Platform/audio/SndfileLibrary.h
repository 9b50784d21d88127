#pragma once

// libsndfile, with the FLAC, Opus, Vorbis and MP3 libraries it brings, is opened on the first CAF file written, not
// linked: what is linked is loaded before the app's first window. Only CafFileWriter.cpp includes this.

#include "support/LibraryFunctions.h"

#include <sndfile.h>

namespace quorvel::sndfile {

// Every libsndfile function the writer calls.
#define QUORVEL_SNDFILE_FUNCTIONS(X) X(sf_open) X(sf_strerror) X(sf_writef_float) X(sf_close)

struct Functions
{
    QUORVEL_SNDFILE_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread; whole() is nothing when libsndfile is missing or lacks a function.
const OpenedFunctions<Functions> &opened();

} // namespace quorvel::sndfile
