#pragma once

// libpulse, with libpulsecommon, libsndfile, libasyncns, libX11-xcb and the codec libraries it brings, is opened on
// the first connection to the sound server, not linked: what is linked is loaded before the app's first window.
// Only this folder's audio .cpp files include this (most through PulseConnection.h), and the test of the table.

#include "support/LibraryFunctions.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace quorvel::pulse {

// Every libpulse function the audio files call (the header's inline tests such as PA_STREAM_IS_GOOD call none).
#define QUORVEL_PULSE_FUNCTIONS(X)                                                                                    \
    X(pa_context_connect) X(pa_context_disconnect) X(pa_context_errno) X(pa_context_get_index)                       \
    X(pa_context_get_server_info) X(pa_context_get_sink_info_by_index) X(pa_context_get_sink_info_by_name)           \
    X(pa_context_get_sink_input_info) X(pa_context_get_sink_input_info_list) X(pa_context_get_source_info_by_index)  \
    X(pa_context_get_source_info_by_name) X(pa_context_get_source_info_list)                                         \
    X(pa_context_get_source_output_info_list) X(pa_context_get_state) X(pa_context_load_module)                      \
    X(pa_context_move_sink_input_by_index) X(pa_context_new) X(pa_context_set_state_callback)                        \
    X(pa_context_set_subscribe_callback) X(pa_context_subscribe) X(pa_context_unload_module) X(pa_context_unref)     \
    X(pa_operation_get_state) X(pa_operation_unref) X(pa_proplist_free) X(pa_proplist_gets) X(pa_proplist_new)       \
    X(pa_proplist_sets) X(pa_stream_begin_write) X(pa_stream_connect_playback) X(pa_stream_connect_record)           \
    X(pa_stream_cork) X(pa_stream_disconnect) X(pa_stream_drop) X(pa_stream_get_index) X(pa_stream_get_state)        \
    X(pa_stream_new) X(pa_stream_new_with_proplist) X(pa_stream_peek) X(pa_stream_readable_size)                     \
    X(pa_stream_set_read_callback) X(pa_stream_set_state_callback) X(pa_stream_set_write_callback)                   \
    X(pa_stream_unref) X(pa_stream_write) X(pa_strerror) X(pa_threaded_mainloop_free)                                \
    X(pa_threaded_mainloop_get_api) X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_new)                         \
    X(pa_threaded_mainloop_set_name) X(pa_threaded_mainloop_signal) X(pa_threaded_mainloop_start)                    \
    X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_unlock) X(pa_threaded_mainloop_wait) X(pa_usec_to_bytes)

struct Functions
{
    QUORVEL_PULSE_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread (what is missing is logged once); whole() is nothing when libpulse is missing or
// lacks a function.
const OpenedFunctions<Functions> &opened();

// The opened functions, for code that holds a connection (PulseConnection opens only over a whole table).
inline const Functions &pa()
{
    return opened().functions;
}

} // namespace quorvel::pulse
