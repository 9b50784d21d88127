/*
 * Gathers the dot product and both squared lengths in one pass, then divides once at the end. The
 * list overload compares sizes first, because the pointer version reads exactly `length` floats
 * from each side.
 */
#include "semantic/CosineSimilarity.h"

#include <cmath>

namespace quorvel {

float cosineSimilarity(const float *a, const float *b, std::size_t length)
{
    // Eight independent lanes of partial sums let the compiler keep them in vector registers; the sum's
    // order is not fixed, only its precision.
    constexpr std::size_t lanes = 8;
    float dot[lanes] = {};
    float normA[lanes] = {};
    float normB[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= length; i += lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const float x = a[i + lane];
            const float y = b[i + lane];
            dot[lane] += x * y;
            normA[lane] += x * x;
            normB[lane] += y * y;
        }
    }
    // Fewer than eight values remain, so `lane` stays in range: for length 11 the main loop takes
    // indices 0 to 7, and 8, 9 and 10 land in lanes 0, 1 and 2.
    for (std::size_t lane = 0; i < length; ++i, ++lane) {
        dot[lane] += a[i] * b[i];
        normA[lane] += a[i] * a[i];
        normB[lane] += b[i] * b[i];
    }
    float dotSum = 0;
    float normASum = 0;
    float normBSum = 0;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        dotSum += dot[lane];
        normASum += normA[lane];
        normBSum += normB[lane];
    }
    const float magnitude = std::sqrt(normASum) * std::sqrt(normBSum);
    // The negated comparison is also true for NaN, which `magnitude <= 0` would let through to the
    // division.
    if (!(magnitude > 0))
        return 0;
    return dotSum / magnitude;
}

float cosineSimilarity(const QList<float> &a, const QList<float> &b)
{
    if (a.size() != b.size())
        return 0;
    return cosineSimilarity(a.constData(), b.constData(), std::size_t(a.size()));
}

} // namespace quorvel
