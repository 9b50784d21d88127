#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One area reported by the inspector: a row and the node it stands for, or the visible list (no node).
// The frame is in the inspector's own coordinates.
struct InspectorHoverFrame
{
    std::optional<QString> nodeID;
    QRectF frame;

    friend bool operator==(const InspectorHoverFrame &, const InspectorHoverFrame &) = default;
};

// The frames collected from the inspector's rows, by key ("viewport", "row:<id>", "pair:<edge id>",
// "task:<task id>").
struct InspectorHoverFrames
{
    using Value = QHash<QString, InspectorHoverFrame>;

    static inline const QString viewportKey = QStringLiteral("viewport");

    static Value defaultValue() { return {}; }
    // Merges `next` into `value`; for a key in both, `next` wins.
    static void reduce(Value &value, const Value &next);
};

// Which node's row lies under the pointer, from one pointer position and one set of frames.
struct InspectorHover
{
    std::optional<QPointF> pointer;
    InspectorHoverFrames::Value frames;

    // None without a pointer, without a "viewport" frame or with the pointer outside it, so rows scrolled
    // out of sight are never hit.
    std::optional<QString> hitNodeID() const;

    // Minimum edges inside, maximum edges outside.
    static bool contains(const QRectF &rect, const QPointF &point);
};

} // namespace quorvel
