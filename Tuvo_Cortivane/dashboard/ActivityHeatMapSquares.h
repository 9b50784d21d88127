#pragma once

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {

// The heat map's day squares, drawn as one picture: a year is 365 rounded squares, and as items each
// brought its own geometry, object and hover handler to every showing of the Dashboard, where the scene
// graph's reused batches went on holding a year's worth of vertices each. Columns of weeks, Monday on top,
// 8 px squares 2 px apart; padding days stay clear.
class ActivityHeatMapSquares : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // As the heat map's state gives them: weeks of seven maps with score, color and tooltip.
    Q_PROPERTY(QVariantList weeks READ weeks WRITE setWeeks NOTIFY weeksChanged)
    // The fill of days without activity.
    Q_PROPERTY(QColor emptyFill READ emptyFill WRITE setEmptyFill NOTIFY emptyFillChanged)

public:
    static constexpr int squareSize = 8;
    static constexpr int pitch = 10;

    explicit ActivityHeatMapSquares(QQuickItem *parent = nullptr);

    QVariantList weeks() const { return m_weeks; }
    void setWeeks(const QVariantList &weeks);
    QColor emptyFill() const { return m_emptyFill; }
    void setEmptyFill(const QColor &fill);

    // The day whose square lies under `position` (column, row and tooltip); empty between squares, outside
    // the grid and over padding days.
    Q_INVOKABLE QVariantMap dayAt(QPointF position) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void weeksChanged();
    void emptyFillChanged();

private:
    QVariantMap day(int column, int row) const;

    QVariantList m_weeks;
    QColor m_emptyFill;
};

} // namespace quorvel
