/*
 * Wraps a 64-bit Mersenne Twister as a plain function returning doubles, seeded either from the
 * system or by the caller.
 */
#include "calls/EchoSphereRandom.h"

#include <memory>
#include <random>

namespace quorvel {

namespace {

EchoSphereRandom echoRandomFrom(std::unique_ptr<std::mt19937_64> engine)
{
    // std::function needs a copyable callable, so the engine is shared: copies of one generator
    // continue a single sequence instead of repeating it.
    auto shared = std::shared_ptr<std::mt19937_64>(std::move(engine));
    return [shared] {
        // 53 random bits over 2^53 - 1, so both ends can come up.
        constexpr double top = double((1ULL << 53) - 1);
        return double((*shared)() >> 11) / top;
    };
}

} // namespace

EchoSphereRandom echoSphereSystemRandom()
{
    std::random_device device;
    return echoRandomFrom(std::make_unique<std::mt19937_64>((std::uint64_t(device()) << 32) ^ device()));
}

EchoSphereRandom echoSphereSeededRandom(unsigned long long seed)
{
    return echoRandomFrom(std::make_unique<std::mt19937_64>(seed));
}

} // namespace quorvel
