#pragma once

// GStreamer and GObject, with the libraries only they bring (gmodule, libdw, libelf, libunwind), are opened on the
// first playback, not linked: what is linked is loaded before the app's first window, and every later symbol
// lookup walks it. Only GStreamerAudioPlayer.cpp includes this.

#include "support/LibraryFunctions.h"

#include <gst/gst.h>

namespace quorvel::gstreamer {

// Every GStreamer, GObject and GLib function the player calls. The type checks and casts of their header macros
// call functions too: the player spells those out through this table, or casts plainly.
#define QUORVEL_GSTREAMER_FUNCTIONS(X)                                                                                \
    X(gst_init_check) X(gst_bin_get_type) X(gst_bin_iterate_recurse) X(gst_bus_set_sync_handler)                     \
    X(gst_element_factory_find) X(gst_element_factory_make) X(gst_element_get_bus) X(gst_element_get_state)          \
    X(gst_element_query_duration) X(gst_element_query_position) X(gst_element_send_event) X(gst_element_set_state)   \
    X(gst_event_new_seek) X(gst_iterator_free) X(gst_iterator_next) X(gst_message_parse_error) X(gst_message_ref)    \
    X(gst_message_unref) X(gst_object_ref) X(gst_object_unref) X(gst_sample_get_buffer) X(gst_sample_get_segment)    \
    X(gst_sample_unref) X(gst_segment_to_running_time) X(gst_segment_to_stream_time) X(g_object_class_find_property) \
    X(g_object_get) X(g_object_set) X(g_type_check_instance_is_a) X(g_value_get_object) X(g_value_reset)             \
    X(g_value_unset) X(g_clear_error) X(g_quark_to_string)

struct Functions
{
    QUORVEL_GSTREAMER_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread; whole() is nothing when a library is missing or lacks a function.
const OpenedFunctions<Functions> &opened();

} // namespace quorvel::gstreamer
