#pragma once

namespace quorvel::test {

class PrivateSessionBus;

// The private buses of the hung-services program (HungBusServicesMain.cpp): made this process's session and
// system buses before anything read them, as Qt keeps the first ones it met. Null where a bus could not start.
PrivateSessionBus *hungProgramSessionBus();
PrivateSessionBus *hungProgramSystemBus();

} // namespace quorvel::test
