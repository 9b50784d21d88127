/*
 * Keeps the shared drawing in a function-local static, created on first use.
 */
#include "HandoffDemoDrawn.h"

namespace quorvel::HandoffDemo {

std::optional<Drawn> &lastDrawn()
{
    static std::optional<Drawn> drawn;
    return drawn;
}

} // namespace quorvel::HandoffDemo
