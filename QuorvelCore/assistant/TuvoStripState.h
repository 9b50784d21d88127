#pragma once

#include "assistant/ActionStripModel.h"
#include "assistant/TuvoAction.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What a note's actions strip draws: its rows (with symbol and emphasis), the card of waiting proposals
// and whether a reminder is in play.
struct TuvoStripState
{
    struct Row
    {
        // normal: the action stands; quiet: it did not happen; struck: it was undone.
        enum class Emphasis { normal, quiet, struck };

        QUuid id;
        TuvoActionKind kind = TuvoActionKind::unknown;
        // A symbol name (Symbol.qml's catalogue).
        QString systemImage;
        // Plain text, drawn as such: nothing in a server's summary becomes markup or a link.
        QString text;
        Emphasis emphasis = Emphasis::normal;
        bool canUndo = false;
        bool canDismiss = false;

        // A standing hand-off row links to the note's Hand-off tab.
        bool opensHandoff() const { return kind == TuvoActionKind::handoffAI && emphasis == Emphasis::normal; }

        friend bool operator==(const Row &, const Row &) = default;
    };

    struct Item
    {
        QUuid id;
        QString text;
        std::optional<QString> quote;

        friend bool operator==(const Item &, const Item &) = default;
    };

    struct Card
    {
        QString title;
        QList<Item> items;

        friend bool operator==(const Card &, const Card &) = default;
    };

    QList<Row> rows;
    std::optional<Card> card;
    bool mentionsReminder = false;

    static const TuvoStripState empty;

    TuvoStripState() = default;
    explicit TuvoStripState(const ActionStripModel &model);

    // A card without items still counts.
    bool isEmpty() const { return rows.isEmpty() && !card; }

    static QString symbol(TuvoActionKind kind);

    friend bool operator==(const TuvoStripState &, const TuvoStripState &) = default;
};

} // namespace quorvel
