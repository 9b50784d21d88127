/*
 * Opens the menus and combo boxes of a Qt Quick window one at a time, highlights their rows and
 * reports in plain strings what reads too faintly in that state. The items are gathered in one
 * walk of the window before anything opens. Then each list is opened, its highlight moved, the
 * window grabbed and the row's part of the picture measured, and the popup closed again before the
 * next one. The controls are reached by class name, property and invokable method, so no private
 * Qt Quick Controls header is needed.
 */
#include "HighlightedRows.h"

#include "EventWait.h"
#include "TestOutput.h"
#include "WindowReadability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <functional>

namespace quorvel::test {

namespace {

// Visibility in Qt Quick already takes the parents into account, opacity does not: this reads the
// item's own only. collect() makes up for that by not going below an item that fails here.
bool shownItem(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0.01;
}

// A type defined in QML gets a class name with a generated tail, so an unnamed object of class
// "AppMenu_QMLTYPE_42" is called "AppMenu". Without the cut, the name would carry a number that
// says nothing to a reader and need not stay the same.
QString listName(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()).section(u'_', 0, 0)
                                          : object->objectName();
}

// The menus and combo boxes under `item` a user can open: a menu bar's menus, the menus its shown items hold,
// and its shown, enabled combo boxes.
void collect(QQuickItem *item, QList<QObject *> &menus, QList<QQuickItem *> &combos, QList<QQuickItem *> &barItems)
{
    if (!shownItem(item))
        return;
    if (item->inherits("QQuickComboBox")) {
        if (item->isEnabled())
            combos.append(item);
        // Its inner items are not walked: the popup is reached later through the combo box itself.
        return;
    }
    if (item->inherits("QQuickMenuBarItem")) {
        barItems.append(item);
        return;
    }
    // No return here, unlike the cases above: the bar's own items are still to be found among its
    // children below.
    if (item->inherits("QQuickMenuBar")) {
        const QVariantList list = item->property("menus").toList();
        for (const QVariant &menu : list)
            if (QObject *object = menu.value<QObject *>(); object && !menus.contains(object))
                menus.append(object);
    }
    // A menu is a popup, not an item, so it shows up among the QObject children and not in
    // childItems(). One already taken from a menu bar is skipped.
    for (QObject *child : item->children())
        if (child->inherits("QQuickMenu") && !menus.contains(child))
            menus.append(child);
    for (QQuickItem *child : item->childItems())
        collect(child, menus, combos, barItems);
}

QQuickItem *contentOf(QObject *popup)
{
    return popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
}

// "opened" turns true only once the enter transition has ended, so a grab taken after this does
// not catch the popup half faded in. False when that takes more than five seconds.
bool openPopup(QObject *popup)
{
    QMetaObject::invokeMethod(popup, "open");
    return waitUntil([&] { return popup->property("opened").toBool(); }, 5000);
}

// Waits for "visible" and not "opened", which drops as soon as the exit transition starts, while
// the popup is still drawn.
void closePopup(QObject *popup)
{
    QMetaObject::invokeMethod(popup, "close");
    waitUntil([&] { return !popup->property("visible").toBool(); }, 5000);
}

void savePicture(const QImage &picture, const QString &name)
{
    const QString folder = testOutputFolder();
    QString file = QStringLiteral("highlighted-") + name;
    // Each run of other characters becomes one dash, so a row's text can't add a folder to the
    // path: "Main-File-Open / New" ends as "highlighted-Main-File-Open-New.png".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("-"));
    picture.save(QDir(folder).filePath(file + QStringLiteral(".png")));
}

// What reads too faintly in `row` as `window` shows it now; the picture is saved where the harness saves its
// grabs when something does (or always, with TUVO_SWEEP_PICTURES set).
QStringList faintIn(QQuickWindow *window, QQuickItem *row, const QString &name)
{
    // Lets the changes that follow from a new highlight take effect before the grab.
    QCoreApplication::processEvents();
    const QImage picture = window->grabWindow();
    const QStringList faint = WindowReadability::belowTextContrast(row, picture) + WindowReadability::faintSymbols(row, picture);
    if (!faint.isEmpty() || qEnvironmentVariableIsSet("TUVO_SWEEP_PICTURES"))
        savePicture(picture, name);
    return faint;
}

// The colour most of `row`'s pixels show in `picture`: the ground it is drawn on.
QColor groundOf(QQuickWindow *window, QQuickItem *row, const QImage &picture)
{
    // The grab is in device pixels, the item in window units. A window 800 wide grabbed 1600 wide
    // gives 2, so a row at 10,20 of 200x30 is read at 20,40 of 400x60.
    const double scale = double(picture.width()) / window->width();
    const QRectF rect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    const QRect area = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & picture.rect();
    // A row wholly outside the picture has no ground; the invalid colour tells the caller so.
    if (area.isEmpty())
        return {};
    QHash<QRgb, int> counts;
    // Alpha is forced to opaque so that pixels differing only in it count as one colour. The
    // ground wins over the text because it covers more of the row.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int best = -1;
    for (auto at = counts.cbegin(); at != counts.cend(); ++at)
        if (at.value() > best) {
            best = at.value();
            most = at.key();
        }
    return QColor::fromRgb(most);
}

} // namespace

// `measured` carries over between calls, so a list seen in an earlier sweep is not opened again;
// with null every list is measured each time. `rowsPerList` bounds the rows grabbed in each menu
// or combo box, not the lists.
QStringList HighlightedRows::unreadable(QQuickWindow *window, QSet<QString> *measured, int rowsPerList)
{
    QStringList found;
    // Whether the list is one to measure now: not measured yet.
    const auto fresh = [&](const QObject *list, const QString &first) {
        // The first text tells apart unnamed lists of one class in the same window.
        const QString key = listName(window) + u'/' + QString::fromLatin1(list->metaObject()->className()) + u'/'
                            + listName(list) + u'/' + first;
        if (!measured)
            return true;
        if (measured->contains(key))
            return false;
        measured->insert(key);
        return true;
    };
    const auto note = [&](const QString &list, const QString &row, const QStringList &faint) {
        for (const QString &entry : faint)
            found.append(list + QStringLiteral(" row ") + row + QStringLiteral(": ") + entry);
    };
    QList<QObject *> menus;
    QList<QQuickItem *> combos;
    QList<QQuickItem *> barItems;
    collect(window->contentItem(), menus, combos, barItems);
    // A menu bar's item is highlighted while its menu is open (or the pointer is over it).
    for (QQuickItem *item : std::as_const(barItems)) {
        const QString text = item->property("text").toString();
        if (!item->isEnabled() || !fresh(item, text))
            continue;
        item->setProperty("highlighted", true);
        note(listName(window), text, faintIn(window, item, listName(window) + QStringLiteral("-bar-") + text));
        item->setProperty("highlighted", false);
    }
    for (QObject *menu : std::as_const(menus)) {
        // Visibility is tested before fresh(), which records the key: a menu already open is left
        // alone and not marked as measured.
        if (menu->property("visible").toBool() || !fresh(menu, menu->property("title").toString()))
            continue;
        if (!openPopup(menu))
            continue;
        const int count = menu->property("count").toInt();
        int highlightedRows = 0;
        for (int index = 0; index < count && highlightedRows < rowsPerList; ++index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            // Separators and hidden or disabled rows take no highlight.
            if (!row || !shownItem(row) || !row->isEnabled() || !row->inherits("QQuickMenuItem"))
                continue;
            menu->setProperty("currentIndex", index);
            // Such a row is reported but does not use up one of the `rowsPerList`.
            if (!row->property("highlighted").toBool()) {
                found.append(listName(menu) + QStringLiteral(" row ") + QString::number(index) + QStringLiteral(": never highlighted"));
                continue;
            }
            const QString text = row->property("text").toString();
            QCoreApplication::processEvents();
            // The current row is told from the others at a glance: its ground stands 3:1 apart from theirs.
            const QImage lit = window->grabWindow();
            // Another row of the menu as drawn beside it, not highlighted.
            QQuickItem *other = nullptr;
            // Nearest first, the row below before the one above; the second ring reaches past a
            // separator. At index 0 with a separator at 1, row 2 is taken. A disabled row will do,
            // as only its ground is read.
            for (const int at : {index + 1, index - 1, index + 2, index - 2}) {
                QQuickItem *candidate = nullptr;
                if (at >= 0 && at < count)
                    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, candidate), Q_ARG(int, at));
                if (candidate && shownItem(candidate) && candidate->inherits("QQuickMenuItem") && !candidate->property("highlighted").toBool()) {
                    other = candidate;
                    break;
                }
            }
            const QColor plain = other ? groundOf(window, other, lit) : QColor();
            const QColor current = groundOf(window, row, lit);
            // With nothing to compare against, 21, the ratio of black to white and the highest
            // there is, lets the row pass.
            const double apart = plain.isValid() && current.isValid() ? WindowReadability::contrastRatio(current, plain) : 21;
            if (apart < WindowReadability::segmentRatio) {
                found.append(listName(menu) + QStringLiteral(" row ") + text + QStringLiteral(": its highlight stands out from the other rows by ")
                             + QString::number(apart, 'f', 2));
                savePicture(lit, listName(window) + u'-' + listName(menu) + u'-' + text);
            }
            note(listName(menu), text, faintIn(window, row, listName(window) + u'-' + listName(menu) + u'-' + text));
            ++highlightedRows;
        }
        closePopup(menu);
    }
    for (QQuickItem *combo : std::as_const(combos)) {
        QObject *popup = combo->property("popup").value<QObject *>();
        QString first;
        QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, first), Q_ARG(int, 0));
        if (!popup || popup->property("visible").toBool() || !fresh(combo, first) || !openPopup(popup))
            continue;
        auto *list = contentOf(popup);
        // The list of rows inside the popup's content.
        std::function<QQuickItem *(QQuickItem *)> viewIn = [&](QQuickItem *item) -> QQuickItem * {
            if (!item)
                return nullptr;
            if (item->inherits("QQuickItemView"))
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *view = viewIn(child))
                    return view;
            return nullptr;
        };
        QQuickItem *view = viewIn(list);
        const int count = combo->property("count").toInt();
        for (int step = 0; view && step < std::min(count, rowsPerList); ++step) {
            // While the popup is open this moves the highlight, not the chosen value. The first
            // step keeps the row highlighted on opening; with none (-1) it moves to row 0.
            if (step > 0 || combo->property("highlightedIndex").toInt() < 0)
                QMetaObject::invokeMethod(combo, "incrementCurrentIndex");
            const int index = combo->property("highlightedIndex").toInt();
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            // A view creates only the rows in or near its visible part, so an index may have no
            // item.
            if (!row)
                continue;
            QString label;
            QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, label), Q_ARG(int, index));
            note(listName(combo), label, faintIn(window, row, listName(window) + u'-' + listName(combo) + u'-' + label));
        }
        closePopup(popup);
    }
    return found;
}

} // namespace quorvel::test
