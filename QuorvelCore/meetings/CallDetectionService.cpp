#include "meetings/CallDetectionService.h"

namespace quorvel {

CallDetectionService &CallDetectionService::shared()
{
    static CallDetectionService *const instance = new CallDetectionService;
    return *instance;
}

void CallDetectionService::start()
{
    m_hasStarted = true;
}

} // namespace quorvel
