#pragma once

#include <QtCore/QtGlobal>

#include <optional>

namespace quorvel {

// When a recording goes up in one request and how it is cut otherwise.
struct TranscriptionLimits
{
    qint64 singleUploadMaxBytes = 24'000'000;
    double singleUploadMaxSeconds = 1200;
    qint64 chunkMaxBytes = 20'000'000;
    double chunkMaxSeconds = 1100;
};

// Equal time slices; the last one ends at the end of the recording.
struct TranscriptionChunkPlan
{
    int count = 1;
    double chunkSeconds = 0;
    qint64 sizeBound = 1;
    qint64 durationBound = 1;

    // Larger than the single-upload size, or known (finite, above 0) and longer than the single-upload time.
    static bool needsChunks(qint64 sizeBytes, std::optional<double> durationSeconds, const TranscriptionLimits &limits);
    // At least two chunks; enough for both the size and the length bound.
    static TranscriptionChunkPlan make(qint64 sizeBytes, double durationSeconds, const TranscriptionLimits &limits);
};

} // namespace quorvel
