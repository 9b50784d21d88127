#pragma once

// libheif, with the codec libraries it brings, is opened on the first HEIF photo, not linked: what is linked is
// loaded before the app's first window. Only CaptureImageEncoding.cpp includes this.

#include <libheif/heif.h>

namespace quorvel::heif {

#define QUORVEL_HEIF_FUNCTIONS(X)                                                                                     \
    X(heif_check_filetype) X(heif_context_alloc) X(heif_context_free) X(heif_context_get_primary_image_handle)       \
    X(heif_context_read_from_memory_without_copy) X(heif_decode_image) X(heif_image_get_height)                      \
    X(heif_image_get_plane_readonly) X(heif_image_get_width) X(heif_image_handle_release) X(heif_image_release)

struct Functions
{
#define QUORVEL_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_HEIF_FUNCTIONS(QUORVEL_HEIF_MEMBER)
#undef QUORVEL_HEIF_MEMBER
};

// Opened once, from any thread; nothing when libheif is missing (HEIF photos are then not read; said once in the log).
const Functions *functions();

} // namespace quorvel::heif
