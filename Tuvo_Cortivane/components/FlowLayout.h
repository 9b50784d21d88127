#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

#include <optional>

namespace quorvel {

// Places its visible children left to right at their own sizes (the implicit size unless a child sets
// one) and wraps onto further rows when
// the width runs out; rows are top-aligned, never stretched, centred or justified. Without a width of
// its own it measures one row. The wrap test does not look at whether the row is empty, so a child
// wider than the width that comes first sits one spacing below the top, under an empty row.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The size for `sizes` in the proposed width (none: unbounded).
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing);
    // The top-left corner of each size inside `bounds`.
    static QList<QPointF> placeSubviews(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    QList<QQuickItem *> placedChildren() const;
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
};

} // namespace quorvel
