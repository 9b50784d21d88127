#pragma once

#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel::test {

// A modal sheet open over the whole of a window, drawn in a colour nothing else uses, as the app's sheets
// and dialogs stand over its pages: tells whether an item is drawn above it.
class OpenSheet
{
public:
    static inline const QColor colour{255, 0, 0};

    OpenSheet(QQmlEngine &engine, QQuickWindow *window)
        : m_window(window)
        , m_component(&engine)
    {
        m_component.setData("import QtQuick\nimport QtQuick.Controls\n"
                            "Popup { modal: true; padding: 0; background: Rectangle { color: \"#ff0000\" } }",
                            QUrl());
        m_sheet.reset(m_component.create());
        if (!m_sheet)
            return;
        m_sheet->setProperty("parent", QVariant::fromValue(window->contentItem()));
        m_sheet->setProperty("width", window->width());
        m_sheet->setProperty("height", window->height());
        QMetaObject::invokeMethod(m_sheet.get(), "open");
    }

    bool isOpen() const { return m_sheet && m_sheet->property("opened").toBool(); }

    // Whether the window's pixels inside `item`, a little in from its left edge, are the item's, not the sheet's.
    bool showsAbove(const QQuickItem *item) const
    {
        const QImage drawn = m_window->grabWindow();
        const QPoint inside = item->mapToScene(QPointF(6, item->height() / 2)).toPoint();
        return isOpen() && drawn.valid(inside) && drawn.pixelColor(inside) != colour;
    }

private:
    QQuickWindow *m_window;
    QQmlComponent m_component;
    std::unique_ptr<QObject> m_sheet;
};

} // namespace quorvel::test
