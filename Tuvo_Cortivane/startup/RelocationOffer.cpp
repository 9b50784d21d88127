#include "RelocationOffer.h"

namespace quorvel {

bool isRunningFromDiskImage()
{
    return false;
}

void offerMoveToApplications()
{
    if (!isRunningFromDiskImage())
        return;
}

} // namespace quorvel
