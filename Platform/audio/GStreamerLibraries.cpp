#include "audio/GStreamerLibraries.h"

namespace quorvel::gstreamer {

const OpenedFunctions<Functions> &opened()
{
    // GStreamer 1.x and GLib 2.x have kept their sonames at 0; GLib is loaded by Qt already.
    static const OpenedFunctions<Functions> once = openFunctions<Functions>(
        {{QStringLiteral("gstreamer-1.0"), 0}, {QStringLiteral("gobject-2.0"), 0}, {QStringLiteral("glib-2.0"), 0}},
        [](LibraryFunctions &library, Functions &found) { QUORVEL_GSTREAMER_FUNCTIONS(QUORVEL_LIBRARY_FIND) });
    return once;
}

} // namespace quorvel::gstreamer
