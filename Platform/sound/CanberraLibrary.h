#pragma once

// libcanberra, with the Vorbis, tdb and ltdl libraries it brings, is opened on the first sound played, not linked:
// what is linked is loaded before the app's first window. Only SoundThemeContext.cpp includes this.

#include "support/LibraryFunctions.h"

#include <canberra.h>

namespace quorvel::canberra {

// Every libcanberra function the sound files call.
#define QUORVEL_CANBERRA_FUNCTIONS(X)                                                                                 \
    X(ca_context_create) X(ca_context_set_driver) X(ca_context_change_props) X(ca_context_open) X(ca_context_play)    \
    X(ca_context_destroy) X(ca_strerror)

struct Functions
{
    QUORVEL_CANBERRA_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread; whole() is nothing when libcanberra is missing or lacks a function.
const OpenedFunctions<Functions> &opened();

} // namespace quorvel::canberra
