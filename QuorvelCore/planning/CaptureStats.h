#pragma once

#include "support/Json.h"

#include <QtCore/QString>

namespace quorvel {

// The user's capture figures as the backend computes them (one row of get_capture_stats).
struct CaptureStats
{
    int totalWords = 0;
    int spokenWords = 0;
    double spokenSeconds = 0;
    int wordsPerMinute = 0;
    int currentStreak = 0;
    int activeDays = 0;

    // Up to 9999 in the current locale's digits; above, "12.3K" / "2.5M" with "." whatever the locale.
    static QString compactCount(qint64 value);
    QString formattedTotalWords() const { return compactCount(totalWords); }

    // All six keys are required.
    static CaptureStats fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const CaptureStats &, const CaptureStats &) = default;
};

} // namespace quorvel
