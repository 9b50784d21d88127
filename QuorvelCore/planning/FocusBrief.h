#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One of the day's top priorities; read leniently, field by field (a missing id gets a fresh one).
struct FocusPriority
{
    QString id;
    QString title;
    std::optional<QString> why;
    std::optional<QString> venture;
    qint64 rank = 0;
    std::optional<QString> sourceEntryId;
    std::optional<QString> taskId;

    Json toJson(const JsonOptions &options = {}) const;
    static FocusPriority fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const FocusPriority &, const FocusPriority &) = default;
};

struct VentureGlance
{
    QString venture;
    std::optional<QString> oneLiner;
    qint64 itemCount = 0;

    Json toJson(const JsonOptions &options = {}) const;
    static VentureGlance fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const VentureGlance &, const VentureGlance &) = default;
};

struct BriefCalendarItem
{
    QString title;
    std::optional<QString> start;
    std::optional<QString> meetingUrl;

    Json toJson(const JsonOptions &options = {}) const;
    static BriefCalendarItem fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const BriefCalendarItem &, const BriefCalendarItem &) = default;
};

struct DriftFlag
{
    QString message;
    QString severity;

    Json toJson(const JsonOptions &options = {}) const;
    static DriftFlag fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const DriftFlag &, const DriftFlag &) = default;
};

struct ParkingIdea
{
    QString idea;
    std::optional<QString> sourceEntryId;

    Json toJson(const JsonOptions &options = {}) const;
    static ParkingIdea fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const ParkingIdea &, const ParkingIdea &) = default;
};

// The generated brief. Each list reads by itself: any failure inside one list empties only that list.
struct FocusBriefContent
{
    QList<FocusPriority> topPriorities;
    QList<VentureGlance> byVenture;
    QList<BriefCalendarItem> calendar;
    QList<DriftFlag> driftFlags;
    QList<ParkingIdea> parkingLotSuggestions;

    Json toJson(const JsonOptions &options = {}) const;
    static FocusBriefContent fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const FocusBriefContent &, const FocusBriefContent &) = default;
};

// What the user did with a brief; either list reads empty on any failure.
struct FocusBriefState
{
    QStringList dismissedPriorityIds;
    QStringList order;

    Json toJson(const JsonOptions &options = {}) const;
    static FocusBriefState fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const FocusBriefState &, const FocusBriefState &) = default;
};

struct FocusBrief
{
    QUuid id;
    QString kind;
    QString briefDate;
    FocusBriefContent content;
    FocusBriefState state;

    friend bool operator==(const FocusBrief &, const FocusBrief &) = default;
};

// A row of focus_briefs as selected ("id, kind, brief_date, content, state").
struct FocusBriefRow
{
    QUuid id;
    QString kind;
    QString brief_date;
    FocusBriefContent content;
    std::optional<FocusBriefState> state;

    FocusBrief toFocusBrief() const;
    static FocusBriefRow fromJson(const Json &json, const JsonOptions &options = {});
};

struct Venture
{
    QString name;
    std::optional<QString> description;
    std::optional<QString> status;

    Json toJson(const JsonOptions &options = {}) const;
    static Venture fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const Venture &, const Venture &) = default;
};

struct Goal
{
    QString text;
    std::optional<QString> horizon;

    Json toJson(const JsonOptions &options = {}) const;
    static Goal fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const Goal &, const Goal &) = default;
};

// Ventures and goals the backend drafted for the user to confirm.
struct UserFocusDraft
{
    QList<Venture> ventures;
    QList<Goal> goals;

    Json toJson(const JsonOptions &options = {}) const;
    static UserFocusDraft fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const UserFocusDraft &, const UserFocusDraft &) = default;
};

// A user_focus row, read leniently field by field.
struct UserFocus
{
    QList<Venture> ventures;
    QList<Goal> goals;
    std::optional<UserFocusDraft> autoDraft;
    std::optional<QString> confirmedAt;

    Json toJson(const JsonOptions &options = {}) const;
    static UserFocus fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const UserFocus &, const UserFocus &) = default;
};

} // namespace quorvel
