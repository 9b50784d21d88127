#pragma once

#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {

class BoardCanvasState;

// All links of a board drawn into one surface in content coordinates (a board has hundreds of them).
class BoardLinksItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::BoardCanvasState *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

public:
    explicit BoardLinksItem(QQuickItem *parent = nullptr);

    BoardCanvasState *canvas() const { return m_canvas; }
    void setCanvas(BoardCanvasState *canvas);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void canvasChanged();

private:
    QPointer<BoardCanvasState> m_canvas;
};

} // namespace quorvel
