#pragma once

#include "analytics/AnalyticsService.h"
#include "notes/EntrySourceType.h"

#include <optional>

namespace quorvel::MacAnalytics {

// "entry_captured" with "source_type", "has_audio" = true and "duration_seconds" when given, as a
// first-time event of kind "entry": sent each time a recording has been uploaded.
void entryCaptured(AnalyticsService &analytics, EntrySourceType source, std::optional<double> durationSeconds);

} // namespace quorvel::MacAnalytics
