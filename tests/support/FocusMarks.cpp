#include "FocusMarks.h"

#include "WindowReadability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <QtTest/qtestkeyboard.h>

#include <algorithm>

namespace quorvel::test {

namespace {

// The control an item with the keyboard belongs to: a field's text holds the keyboard for its field.
QQuickItem *controlOf(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem())
        if (at->inherits("QQuickControl"))
            return at;
    return item;
}

QString nameOf(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0)
                                                      : item->objectName();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(30) + u'"';
}

} // namespace

QStringList FocusMarks::faint(QQuickWindow *window, QStringList *stops, int maxStops, double minimumRatio)
{
    QStringList found;
    QList<QQuickItem *> seen;
    for (int stop = 0; stop < maxStops; ++stop) {
        QCoreApplication::processEvents();
        const QImage before = window->grabWindow();
        QTest::keyClick(window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            break;
        QQuickItem *control = controlOf(focus);
        if (seen.contains(control))
            break;
        seen.append(control);
        if (stops)
            stops->append(nameOf(control));
        const QImage after = window->grabWindow();
        if (before.size() != after.size())
            continue;
        const double scale = double(after.width()) / window->width();
        const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height())).adjusted(-4, -4, 4, 4);
        const QRect area = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & after.rect();
        QList<double> changes;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const double ratio = WindowReadability::contrastRatio(QColor::fromRgb(after.pixel(x, y)), QColor::fromRgb(before.pixel(x, y)));
                if (ratio >= 1.1)
                    changes.append(ratio);
            }
        // A control that draws no mark at all is another fault; a mark of a few pixels is a caret.
        if (changes.size() < 12)
            continue;
        // A ring of a point is a small share of what changes where the control also fills itself.
        std::sort(changes.begin(), changes.end(), std::greater<>());
        const double clearest = changes.at(changes.size() / 25);
        if (clearest < minimumRatio) {
            found.append(nameOf(control) + QStringLiteral(": its focus mark stands out by %1").arg(clearest, 0, 'f', 2));
            QString folder = qEnvironmentVariable("TUVO_TEST_OUTPUT");
            if (folder.isEmpty())
                folder = QDir::currentPath() + QStringLiteral("/test-output");
            QDir().mkpath(folder);
            after.save(QDir(folder).filePath(QStringLiteral("focus-mark-") + control->objectName() + QStringLiteral(".png")));
        }
    }
    return found;
}

} // namespace quorvel::test
