/*
 * Decides whether a recording must be cut and works out how many equal slices satisfy both the
 * size and the time limit.
 */
#include "ai/TranscriptionChunkPlan.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

bool TranscriptionChunkPlan::needsChunks(qint64 sizeBytes, std::optional<double> durationSeconds,
                                         const TranscriptionLimits &limits)
{
    if (sizeBytes > limits.singleUploadMaxBytes)
        return true;
    // Both limits are exclusive, and a missing, infinite or NaN duration leaves the decision to
    // the size alone.
    return durationSeconds && std::isfinite(*durationSeconds) && *durationSeconds > 0
           && *durationSeconds > limits.singleUploadMaxSeconds;
}

TranscriptionChunkPlan TranscriptionChunkPlan::make(qint64 sizeBytes, double durationSeconds,
                                                    const TranscriptionLimits &limits)
{
    TranscriptionChunkPlan plan;
    plan.sizeBound = std::max<qint64>(1, qint64(std::ceil(double(sizeBytes) / double(limits.chunkMaxBytes))));
    plan.durationBound = std::max<qint64>(1, qint64(std::ceil(durationSeconds / limits.chunkMaxSeconds)));
    // With the default limits, 50,000,000 bytes and 1300 seconds give bounds of 3 and 2, so 3
    // chunks of about 433 seconds.
    const qint64 count = plan.sizeBound < 2 ? std::max<qint64>(2, plan.durationBound)
                                            : std::max(plan.sizeBound, plan.durationBound);
    plan.count = int(count);
    plan.chunkSeconds = durationSeconds / double(count);
    return plan;
}

} // namespace quorvel
