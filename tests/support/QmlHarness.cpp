/*
 * Shows a QML window and lets a test look up its items and read its pixels. Both loaders pass
 * their root to adopt, which stores the one window pointer the lookups and grabs work from; while
 * it is null they answer with null, an empty value or false. The free functions at the end measure
 * items and images without a harness.
 */
#include "QmlHarness.h"
#include "TestOutput.h"

#include <set>

#include <QtCore/QDir>
#include <QtQml/QQmlComponent>

namespace quorvel::test {

// Null is stored too, so a root that is missing or is no window replaces the window held before.
QQuickWindow *QmlHarness::adopt(QQuickWindow *window)
{
    m_window = window;
    if (m_window && !m_window->isVisible())
        m_window->show();
    return m_window;
}

QQuickWindow *QmlHarness::load(const QUrl &url)
{
    m_engine.load(url);
    // The engine keeps the roots of earlier loads, so the newest one is last.
    const auto roots = m_engine.rootObjects();
    return adopt(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast()));
}

QQuickWindow *QmlHarness::loadInline(const QByteArray &qml)
{
    m_engine.loadData(qml, QUrl(QStringLiteral("inline:test.qml")));
    const auto roots = m_engine.rootObjects();
    return adopt(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast()));
}

QObject *QmlHarness::find(const QString &objectName) const
{
    if (!m_window)
        return nullptr;
    // findChild searches only below the window, so the window's own name is checked first.
    if (m_window->objectName() == objectName)
        return m_window;
    return m_window->findChild<QObject *>(objectName);
}

namespace {

// Depth first: an item is tested before its children, and the first match in child order wins when
// names repeat.
QQuickItem *visualItemNamed(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = visualItemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *QmlHarness::findVisualItem(const QString &objectName) const
{
    return m_window ? visualItemNamed(m_window->contentItem(), objectName) : nullptr;
}

QImage QmlHarness::grab() const
{
    return m_window ? m_window->grabWindow() : QImage();
}

QImage QmlHarness::grabOf(const QQuickItem *item) const
{
    if (!m_window || !item)
        return {};
    const QImage picture = grab();
    const qreal ratio = picture.devicePixelRatio();
    // The scene rectangle is in logical units, the picture in device pixels: at ratio 2 an item of
    // 20 x 10 at (10, 5) is cut out as 40 x 20 at (20, 10).
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return picture.copy(QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect());
}

bool QmlHarness::showsInk(const QQuickItem *item) const
{
    if (!m_window || !item || !item->isVisible())
        return false;
    const QImage picture = grab();
    const qreal ratio = picture.devicePixelRatio();
    // Clipping keeps the pixel reads below inside the picture; an item wholly outside leaves an
    // empty area.
    const QRect area = QRectF(item->mapRectToScene(item->boundingRect()).topLeft() * ratio, item->size() * ratio)
                           .toAlignedRect()
                           .intersected(picture.rect());
    if (area.isEmpty())
        return false;
    // Pixels are compared with the area's own corner, so an item filled evenly with one colour
    // counts as showing nothing.
    const QRgb first = picture.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

QString QmlHarness::saveGrab(const QString &name) const
{
    const QString folder = testOutputFolder();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return grab().save(path) ? path : QString();
}

// `top` must not be null. A hidden or fully transparent item drops its whole subtree, while one
// without size or content still has its children counted.
int drawnPieces(const QQuickItem *top)
{
    if (!top->isVisible() || top->opacity() <= 0)
        return 0;
    int pieces = top->flags().testFlag(QQuickItem::ItemHasContents) && top->width() > 0 && top->height() > 0;
    for (const QQuickItem *child : top->childItems())
        pieces += drawnPieces(child);
    return pieces;
}

int sampledColourCount(const QImage &picture)
{
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 5)
        for (int x = 0; x < picture.width(); x += 5)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

// Alpha is ignored; the result runs from 0 to 765.
int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

FocusChange focusChange(const QImage &before, const QImage &after, int band)
{
    // Pictures that can't be compared return this default: zero counts and invalid colours.
    FocusChange change;
    if (before.size() != after.size() || after.isNull())
        return change;
    // With band 3, a 100 x 40 picture has 94 x 34 = 3196 inside pixels.
    for (int y = band; y < after.height() - band; ++y) {
        for (int x = band; x < after.width() - band; ++x) {
            ++change.inside;
            // Differences of 4 in each channel add up to 12 and don't count; 5, 4 and 4 do.
            if (colourDistance(before.pixelColor(x, y), after.pixelColor(x, y)) > 12)
                ++change.changedInside;
        }
    }
    change.topEdgeBefore = before.pixelColor(before.width() / 2, 0);
    change.topEdgeAfter = after.pixelColor(after.width() / 2, 0);
    return change;
}

} // namespace quorvel::test
