#pragma once

#include "planning/ActivityStats.h"
#include "planning/CaptureStats.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;
class UuidSource;

// The home dashboard's per-day activity and capture figures, computed by backend procedures.
// Every read answers empty (or none) without a request when nobody is signed in.
class ActivityStatsGateway
{
public:
    // Keyed by the local midnight of each day.
    using DailyStats = QMap<QDateTime, DailyActivityData>;

    explicit ActivityStatsGateway(SupabaseService &service, UuidSource *uuids = nullptr);

    // Focus-timer minutes per day. The backend cuts days itself (no zone is sent); each day reads as
    // UTC midnight and is keyed by the local day that contains that instant.
    QCoro::Task<DailyStats> fetchYearFocusStats(int year);
    // All activity per day, cut in the device's zone and read in it. The score is the backend's.
    QCoro::Task<DailyStats> fetchCompositeActivityStats(int year);
    QCoro::Task<std::optional<CaptureStats>> fetchCaptureStats();

    // The device's IANA zone name, as the procedures expect it.
    static QString currentTimeZoneId();

private:
    SupabaseService &m_service;
    UuidSource &m_uuids;
};

} // namespace quorvel
