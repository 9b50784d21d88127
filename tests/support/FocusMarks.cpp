#include "FocusMarks.h"

#include "TestOutput.h"
#include "WindowReadability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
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

// Where a user sees no part of `item`: out of the window, or out of the view of a clipping list or scroll view
// around it.
bool outOfView(QQuickItem *item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF shown(0, 0, item->window()->width(), item->window()->height());
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->clip())
            shown &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    return !shown.intersects(rect) || shown.intersected(rect).height() < std::min(rect.height(), 8.0);
}

// Whether more of `after` than a ring's worth changed from `before` away from `control` (a view scrolled); the
// stop the keyboard left (`left`) drops its own mark, which in a small window is more than a ring's worth.
bool movedBeyond(const QImage &before, const QImage &after, QQuickItem *control, QQuickItem *left)
{
    const double scale = double(after.width()) / control->window()->width();
    const auto areaOf = [scale](QQuickItem *item) {
        if (!item)
            return QRect();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-4, -4, 4, 4);
        return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
    };
    const QRect area = areaOf(control);
    const QRect leftArea = left && left->window() == control->window() ? areaOf(left) : QRect();
    qsizetype changed = 0;
    for (int y = 0; y < after.height(); y += 2)
        for (int x = 0; x < after.width(); x += 2)
            if (!area.contains(x, y) && !leftArea.contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                ++changed;
    return changed > after.width() * after.height() / 4 / 50;
}

// The shown texts whose box lies within a ring's reach of `rect` (scene coordinates).
void textsNear(QQuickItem *item, const QRectF &rect, QList<QQuickItem *> &texts)
{
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    if ((item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        && item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(rect))
        texts.append(item);
    for (QQuickItem *child : item->childItems())
        textsNear(child, rect, texts);
}

void savePicture(const QImage &picture, const QQuickItem *control)
{
    const QString folder = testOutputFolder();
    picture.save(QDir(folder).filePath(QStringLiteral("focus-mark-") + control->objectName() + QStringLiteral(".png")));
}

} // namespace

QStringList FocusMarks::faint(QQuickWindow *window, QStringList *stops, int maxStops, double minimumRatio)
{
    QStringList found;
    // A window that refuses the keyboard (a card that leaves it with the program in front) has no stop to mark.
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return found;
    QList<QQuickItem *> seen;
    QQuickItem *previous = nullptr;
    for (int stop = 0; stop < maxStops; ++stop) {
        QCoreApplication::processEvents();
        const QImage before = window->grabWindow();
        QTest::keyClick(window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            break;
        QQuickItem *control = controlOf(focus);
        // What takes no Tab is no stop: Qt hands Tab from a stop hidden meanwhile to a layout, a sheet keeps the
        // keyboard on its own content for its Return, and Tab wraps inside a popup by way of the popup's item.
        // The next Tab goes on from there.
        if (!focus->inherits("QQuickControl") && !focus->activeFocusOnTab() && !focus->inherits("QQuickTextInput")
            && !focus->inherits("QQuickTextEdit"))
            continue;
        if (focus->inherits("QQuickPopupItem"))
            continue;
        // A multi-line field that writes Tab into its text keeps the keys from every stop after it.
        if (control == previous && focus->inherits("QQuickTextEdit") && seen.size() > 0) {
            found.append(nameOf(control) + QStringLiteral(": takes Tab as a character, so no key leaves it"));
            break;
        }
        if (seen.contains(control))
            break;
        seen.append(control);
        QQuickItem *left = previous;
        previous = control;
        if (stops)
            stops->append(nameOf(control));
        const QImage after = window->grabWindow();
        if (before.size() != after.size())
            continue;
        // Where Tab scrolled a view to the stop, the picture before shows other things there: the stop is drawn
        // again without the keyboard for the comparison.
        QImage plain = before;
        if (movedBeyond(before, after, control, left)) {
            // The keyboard leaves every scope of the stop (a list keeps its own ring while a row holds it), not
            // the window or popup it is in.
            QQuickItem *outermost = focus;
            for (QQuickItem *at = focus->parentItem(); at && at->parentItem() && !at->inherits("QQuickPopupItem"); at = at->parentItem())
                if (at->isFocusScope() && at->hasActiveFocus() && !at->parentItem()->inherits("QQuickPopupItem")
                    && at->parentItem() != window->contentItem())
                    outermost = at;
            outermost->setFocus(false);
            QCoreApplication::processEvents();
            plain = window->grabWindow();
            focus->forceActiveFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
        if (outOfView(control)) {
            found.append(nameOf(control) + QStringLiteral(": holds the keyboard out of view"));
            savePicture(after, control);
            continue;
        }
        const double scale = double(after.width()) / window->width();
        const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height())).adjusted(-4, -4, 4, 4);
        const QRect area = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & after.rect();
        QList<double> changes;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const double ratio = WindowReadability::contrastRatio(QColor::fromRgb(after.pixel(x, y)), QColor::fromRgb(plain.pixel(x, y)));
                if (ratio >= 1.1)
                    changes.append(ratio);
            }
        // A field shows where typing goes by its caret, which may be off as the picture is taken; any other
        // stop that draws no mark holds the keyboard unseen (Space then acts on it).
        if (changes.size() < 12) {
            if (!focus->inherits("QQuickTextInput") && !focus->inherits("QQuickTextEdit")) {
                found.append(nameOf(control) + QStringLiteral(": draws no mark where the keyboard is"));
                savePicture(after, control);
            }
            continue;
        }
        // The mark leaves the words around it readable: a ring drawn across a text (its own or a neighbour's)
        // hides what it marks.
        // Only the texts of the stop's own layer (its popup, else the window) count, measured as that layer
        // shows them: a page's text under an open popup is not read there.
        {
            QQuickItem *layer = window->contentItem();
            for (QQuickItem *at = control; at; at = at->parentItem())
                if (at->inherits("QQuickPopupItem")) {
                    layer = at;
                    break;
                }
            QList<QQuickItem *> texts;
            textsNear(layer, rect.adjusted(-4, -4, 4, 4), texts);
            QStringList suspects;
            for (QQuickItem *text : std::as_const(texts))
                if (WindowReadability::belowTextContrast(text, plain).isEmpty())
                    suspects += WindowReadability::belowTextContrast(text, after);
            if (!suspects.isEmpty()) {
                static const QRegularExpression measured(QStringLiteral(" #[0-9a-f]{6} on #[0-9a-f]{6}: [0-9.]+$"));
                const auto items = [](const QStringList &faults) {
                    QSet<QString> named;
                    for (const QString &fault : faults)
                        named.insert(QString(fault).remove(measured));
                    return named;
                };
                const QSet<QString> before = items(WindowReadability::belowTextContrast(layer, plain));
                const QSet<QString> now = items(WindowReadability::belowTextContrast(layer, after));
                for (const QString &suspect : std::as_const(suspects)) {
                    const QString item = QString(suspect).remove(measured);
                    if (now.contains(item) && !before.contains(item)) {
                        found.append(nameOf(control) + QStringLiteral(": its mark covers ") + suspect);
                        savePicture(after, control);
                    }
                }
            }
        }
        if (qEnvironmentVariableIsSet("TUVO_SWEEP_PICTURES"))
            savePicture(after, control);
        // A ring of a point is a small share of what changes where the control also fills itself.
        std::sort(changes.begin(), changes.end(), std::greater<>());
        const double clearest = changes.at(changes.size() / 25);
        if (clearest < minimumRatio) {
            found.append(nameOf(control) + QStringLiteral(": its focus mark stands out by %1").arg(clearest, 0, 'f', 2));
            savePicture(after, control);
        }
    }
    return found;
}

} // namespace quorvel::test
