#pragma once

#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {

// A progress ring's arc: from the top, clockwise, `progress` (0 to 1) of the circle inside the item, stroked
// `lineWidth` wide with round ends; nothing at 0. Painted as the frame is prepared, so a countdown's step of the
// arc costs one frame (a Canvas paints in one frame and uploads in the next: two for every step).
class ProgressArc : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit ProgressArc(QQuickItem *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void colorChanged();
    void lineWidthChanged();

private:
    double m_progress = 0;
    QColor m_color{Qt::white};
    double m_lineWidth = 2;
};

} // namespace quorvel
