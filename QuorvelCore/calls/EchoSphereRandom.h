#pragma once

#include <functional>

namespace quorvel {

// A uniform value in 0…1, both ends included. Injected so tests can seed the sphere's jitter and voices.
using EchoSphereRandom = std::function<double()>;

// A generator seeded from the system's entropy.
EchoSphereRandom echoSphereSystemRandom();
// The same sequence for the same seed.
EchoSphereRandom echoSphereSeededRandom(unsigned long long seed);

} // namespace quorvel
