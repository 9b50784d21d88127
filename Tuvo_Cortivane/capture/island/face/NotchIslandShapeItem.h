#pragma once

#include <QtGui/QColor>
#include <QtGui/QPolygonF>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {

// Paints the island's housing: the shape filled, the rim stroked 1 px inside it. The flare reaches beyond the
// item's left and right edges, so its parent leaves room. Contains only points inside the shape, so presses
// on the transparent rest of the island's window fall to the drag filter's background rule.
class NotchIslandShapeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double flare READ flare WRITE setFlare NOTIFY shapeChanged)
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color MEMBER m_fill NOTIFY shapeChanged)
    // What a panel cut to its card without a compositor rounds by.
    Q_PROPERTY(double cornerRadius READ bottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor rimColor MEMBER m_rim NOTIFY shapeChanged)
    // The filled outline in the item's coordinates: what a window cut to its surface keeps.
    Q_PROPERTY(QPolygonF outline READ outline NOTIFY shapeChanged)

public:
    explicit NotchIslandShapeItem(QQuickItem *parent = nullptr);

    double flare() const { return m_flare; }
    double topRadius() const { return m_topRadius; }
    double bottomRadius() const { return m_bottomRadius; }
    void setFlare(double value);
    void setTopRadius(double value);
    void setBottomRadius(double value);

    QPolygonF outline() const;

    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

Q_SIGNALS:
    void shapeChanged();

private:
    void changed(double &field, double value);

    double m_flare = 0;
    double m_topRadius = 12;
    double m_bottomRadius = 18;
    QColor m_fill{Qt::black};
    QColor m_rim{255, 255, 255, 38};
};

} // namespace quorvel
