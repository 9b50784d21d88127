#include "AppToolTip.h"

#include <atomic>

namespace quorvel {
namespace {

// Until start-up registers it, tooltips wait as long as the registered default will make them.
std::atomic<int> appToolTipDelay{500};

} // namespace

void AppToolTip::registerDefaultDelay(int milliseconds)
{
    appToolTipDelay.store(milliseconds);
}

int AppToolTip::registeredDelay()
{
    return appToolTipDelay.load();
}

} // namespace quorvel
