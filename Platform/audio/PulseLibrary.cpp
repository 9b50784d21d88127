/*
 * Opens libpulse at the first call of opened() and hands the same function table, or the same
 * problem text, to every later caller.
 */
#include "audio/PulseLibrary.h"

#include "support/Logger.h"

namespace quorvel::pulse {

const OpenedFunctions<Functions> &opened()
{
    static const OpenedFunctions<Functions> once = [] {
        // libpulse's soname has stayed at 0.
        OpenedFunctions<Functions> result
            = openFunctions<Functions>({{QStringLiteral("pulse"), 0}}, [](LibraryFunctions &library, Functions &found) {
                  QUORVEL_PULSE_FUNCTIONS(QUORVEL_LIBRARY_FIND)
              });
        if (!result.problem.isEmpty())
            Logger(QStringLiteral("Audio")).warning(u"⚠️", QStringLiteral("No sound server can be used: ") + result.problem);
        // A failed opening is kept as well: later calls get the same problem back and do not try
        // again.
        return result;
    }();
    return once;
}

} // namespace quorvel::pulse
