#pragma once

// libspeechd is opened on the first connection to speech-dispatcher, not linked: what is linked is loaded before the
// app's first window. Only SpeechDispatcherSynthesizer.cpp includes this.

#include "support/LibraryFunctions.h"

#include <speech-dispatcher/libspeechd.h>

namespace quorvel::speechd {

// Every libspeechd function the synthesizer calls.
#define QUORVEL_SPEECHD_FUNCTIONS(X)                                                                                  \
    X(spd_open2) X(spd_close) X(spd_set_notification_on) X(spd_set_data_mode) X(spd_list_synthesis_voices)            \
    X(free_spd_voices) X(spd_set_voice_type) X(spd_set_synthesis_voice) X(spd_set_voice_rate) X(spd_say) X(spd_cancel)

struct Functions
{
    QUORVEL_SPEECHD_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread; whole() is nothing when libspeechd is missing or lacks a function.
const OpenedFunctions<Functions> &opened();

} // namespace quorvel::speechd
