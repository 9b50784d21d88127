#pragma once

#include "support/Json.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One of the day's top priorities; read leniently, field by field. A priority without an id gets one
// derived from its title, rank and position in the list, so every read of the same brief names it alike
// (a dismissed priority stays dismissed).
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
    // `position`: the priority's index in its list.
    static FocusPriority fromJson(const Json &json, const JsonOptions &options, qsizetype position);
    static FocusPriority fromJson(const Json &json, const JsonOptions &options = {}) { return fromJson(json, options, 0); }
    // Upper-case name-based UUID text of the title, rank and position.
    static QString derivedId(const QString &title, qint64 rank, qsizetype position);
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
    // From JSON text; throws JsonDecodingError when it is not JSON or not an object.
    static FocusBriefContent fromJSON(QByteArrayView utf8);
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

// A user_focus row, read leniently field by field. A confirmation older than seven days is stale.
struct UserFocus
{
    static constexpr double reconfirmAfterDays = 7;

    QList<Venture> ventures;
    QList<Goal> goals;
    std::optional<UserFocusDraft> autoDraft;
    std::optional<QString> confirmedAt;

    // Confirmed at all, whether or not the time reads.
    bool isConfirmed() const { return confirmedAt.has_value(); }
    // The confirmation time, read with fractional seconds or without.
    std::optional<QDateTime> confirmedDate() const;
    // Confirmed more than 604,800 seconds before `now`; false when never confirmed or unreadable.
    bool isStale(const QDateTime &now) const;
    // Never confirmed, or stale.
    bool needsConfirmation(const QDateTime &now) const;

    // From JSON text; throws JsonDecodingError when it is not JSON or not an object.
    static UserFocus fromJSON(QByteArrayView utf8);

    Json toJson(const JsonOptions &options = {}) const;
    static UserFocus fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const UserFocus &, const UserFocus &) = default;
};

} // namespace quorvel
