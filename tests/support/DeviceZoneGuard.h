#pragma once

namespace quorvel::test {

// Fails the test that leaves the date formatters' device zone elsewhere than the process's own zone (a zone
// monitor that adopted a private link, a moved TZ not put back), and puts it back, so no later test in the
// same process reads times in the zone an earlier one left behind.
void installDeviceZoneGuard();

} // namespace quorvel::test
