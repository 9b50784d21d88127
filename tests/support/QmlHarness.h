#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::test {

// Loads QML offscreen, finds items by objectName and grabs pictures of the window.
class QmlHarness
{
public:
    QQmlApplicationEngine &engine() { return m_engine; }

    // Uses a window something else loaded through engine().
    QQuickWindow *adopt(QQuickWindow *window);
    // Loads a QML file or inline QML whose root is a Window.
    QQuickWindow *load(const QUrl &url);
    QQuickWindow *loadInline(const QByteArray &qml);

    QQuickWindow *window() const { return m_window; }
    QObject *find(const QString &objectName) const;
    QQuickItem *findItem(const QString &objectName) const { return qobject_cast<QQuickItem *>(find(objectName)); }
    // Searches the visual tree, which also holds the delegates of repeaters and views (they have no QObject parent).
    QQuickItem *findVisualItem(const QString &objectName) const;

    QImage grab() const;
    // The item's own rectangle in a grab of the window.
    QImage grabOf(const QQuickItem *item) const;
    // Whether the item's rectangle shows more than one colour in a grab: an animated item (a spinner) has
    // drawn something.
    bool showsInk(const QQuickItem *item) const;
    // Saves a PNG in the test output folder (testOutputFolder); returns its path.
    QString saveGrab(const QString &name) const;

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

// The colours of every fifth pixel in each direction: a drawn picture has many, an empty window one.
int sampledColourCount(const QImage &picture);

// The sum of the channel differences of two colours.
int colourDistance(QColor a, QColor b);

// The items under `top`, itself included, that draw something of their own and show. Qt Quick keeps the
// batches of a page that went for later pages, each at the largest size it grew to, so a page made at each
// visit in many pieces leaves its geometry behind: a page draws in at most `maximumDrawnPieces`.
int drawnPieces(const QQuickItem *top);
inline constexpr int maximumDrawnPieces = 400;

// Two pictures of one control, before and after it took the keyboard focus: how many pixels changed inside a
// border band of `band` pixels (a focus ring lives in the band; a control that repaints itself changes inside),
// and the middle of the top edge in each.
struct FocusChange
{
    int inside = 0;
    int changedInside = 0;
    QColor topEdgeBefore;
    QColor topEdgeAfter;
};
FocusChange focusChange(const QImage &before, const QImage &after, int band = 3);

} // namespace quorvel::test
