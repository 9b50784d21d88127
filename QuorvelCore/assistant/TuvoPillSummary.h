#pragma once

#include "assistant/TuvoStripState.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The summary pill above a note's Ask bar: what needs the user, how many actions stand, its texts.
struct TuvoPillSummary
{
    struct Attention
    {
        enum class Kind { waiting, failed, notificationsOff, none };

        Kind kind = Kind::none;
        // Proposals waiting (waiting) or rows that did not happen (failed); 0 otherwise.
        int count = 0;

        static Attention waiting(int n) { return {Kind::waiting, n}; }
        static Attention failed(int n) { return {Kind::failed, n}; }
        static Attention notificationsOff() { return {Kind::notificationsOff, 0}; }
        static Attention none() { return {Kind::none, 0}; }

        friend bool operator==(const Attention &, const Attention &) = default;
    };

    static inline const QString accessibilityHint = QStringLiteral("Shows what Tuvo did");

    Attention attention;
    // Rows that stand (emphasis normal).
    int doneCount = 0;
    // All rows plus all waiting proposals.
    int totalCount = 0;
    bool isVisible = false;

    // `notificationsOff`: notifications are off for the strip's reminders (false when unknown).
    TuvoPillSummary(const TuvoStripState &state, bool notificationsOff);

    std::optional<QString> badgeText() const;
    std::optional<QString> text() const;
    QString compactText() const;
    QString countText() const;
    QString accessibilityLabel() const;
    // Waiting proposals or notifications off: the pill shows its attention dot.
    bool needsAction() const;
    // The pill's one line: "✦", the badge, "·" between badge and text, "•" when it needs the user, the
    // text; one space between neighbours.
    QString pillLine() const;

    friend bool operator==(const TuvoPillSummary &, const TuvoPillSummary &) = default;
};

} // namespace quorvel
