#include "ListWalk.h"

#include "WalkItems.h"
#include "WindowReadability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace walk {

namespace {

// Lets the app take what a key or click started (a page loaded, a popup closed, a scroll laid out).
void settle(int ms = 60)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (waited.elapsed() < ms);
}

bool exempt(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->property("listKeysExempt").toBool())
            return true;
    }
    return false;
}

bool isItemView(const QQuickItem *item)
{
    return item->inherits("QQuickItemView");
}

// A menu's items move by the toolkit's menu keys (Up, Down, Return, Escape), not as a list's rows.
bool isMenu(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return at->parent() && at->parent()->inherits("QQuickMenu");
    }
    return false;
}

bool holds(const QQuickItem *outer, const QQuickItem *item)
{
    return item && (outer == item || outer->isAncestorOf(item));
}

// A row takes a click itself, or through a part of it that covers most of it (a mouse area over the row).
// A text takes the left button to follow a link it holds: without one, a row of words is a display, also when
// its words can be selected (a read-only text edit).
bool rowControl(const QQuickItem *item)
{
    const bool words = item->inherits("QQuickText") || (item->inherits("QQuickTextEdit") && item->property("readOnly").toBool());
    if (words && !item->property("text").toString().contains(QLatin1String("href")))
        return false;
    return takesAClick(item);
}

bool rowTakesAClick(const QQuickItem *row)
{
    if (rowControl(row))
        return true;
    for (const QQuickItem *child : row->childItems()) {
        if (rowControl(child) && child->width() * child->height() >= 0.8 * row->width() * row->height())
            return true;
    }
    return false;
}

bool anyTakesAClick(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if (takesAClick(item))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem *child) { return anyTakesAClick(child); });
}

QQuickItem *popupOf(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return at;
    }
    return nullptr;
}

QQuickItem *nearestScrolling(QQuickItem *item)
{
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->inherits("QQuickFlickable"))
            return at;
    }
    return nullptr;
}

// What the user sees of every shown window: a change of it is what an activated row does (a page, a popup, a
// window, a row's state).
QString seen()
{
    QString text;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        text += QString::fromLatin1(item->metaObject()->className()) + itemText(item) + u'|';
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible()) {
            text += windowName(quick) + u'#';
            visit(quick->contentItem());
        }
    }
    return text;
}

class ListUnderWalk
{
public:
    ListUnderWalk(QQuickWindow *window, FoundList &found, bool seenToo)
        : m_window(window)
        , m_found(found)
        , m_seenToo(seenToo)
    {
    }

    bool present() const
    {
        if (!m_found.list || !shown(m_found.list) || !m_window->isVisible())
            return false;
        if (m_found.rows.isEmpty())
            return true;
        return std::all_of(m_found.rows.begin(), m_found.rows.end(), [](const QPointer<QQuickItem> &row) { return !row.isNull(); });
    }

    int count() const
    {
        return m_found.rows.isEmpty() ? m_found.list->property("count").toInt() : int(m_found.rows.size());
    }

    // The last row a user can reach: a view's row hidden in place (a menu's item that does not apply) is not
    // one; a row not made yet is taken to be.
    int lastShown() const
    {
        for (int index = count() - 1; index >= 0; --index) {
            QQuickItem *at = row(index);
            if (!at || shown(at))
                return index;
        }
        return -1;
    }

    QQuickItem *row(int index) const
    {
        if (index < 0 || index >= count())
            return nullptr;
        return m_found.rows.isEmpty() ? viewRow(m_found.list, index) : m_found.rows.at(index).data();
    }

    // An item view's current row; a column's, the row that holds the keyboard. A view whose rows take the
    // keyboard themselves (the Actions list moves it from row to row) keeps no current index: its current row is
    // the one that holds the keyboard.
    int current() const
    {
        QQuickItem *focus = m_window->activeFocusItem();
        if (m_found.rows.isEmpty()) {
            if (const int index = m_found.list->property("currentIndex").toInt(); index >= 0)
                return index;
            return viewRowHolding(focus);
        }
        for (int index = 0; index < m_found.rows.size(); ++index) {
            if (m_found.rows.at(index) && holds(m_found.rows.at(index), focus))
                return index;
        }
        return -1;
    }

    // The index of the view's row that holds `item`; -1 when none does.
    int viewRowHolding(const QQuickItem *item) const
    {
        auto *content = qvariant_cast<QQuickItem *>(m_found.list->property("contentItem"));
        const QQuickItem *delegate = item;
        while (delegate && delegate->parentItem() != content)
            delegate = delegate->parentItem();
        if (!delegate || !content)
            return -1;
        for (int index = 0; index < count(); ++index) {
            if (viewRow(m_found.list, index) == delegate)
                return index;
        }
        return -1;
    }

    // What the judge read the current row from, for a fault's line: the view's current index and where the
    // keyboard is.
    QString currentState() const
    {
        QQuickItem *focus = m_window->activeFocusItem();
        const QString keyboard = QStringLiteral("the keyboard on %1").arg(focus ? itemPath(focus) : QStringLiteral("nothing"));
        if (!m_found.rows.isEmpty())
            return keyboard;
        return QStringLiteral("current index %1, %2").arg(m_found.list->property("currentIndex").toInt()).arg(keyboard);
    }

    // A list still filling (rows that come in pages, or are made as their records come) is walked once its count
    // holds from one settled turn to the next.
    void waitWhole()
    {
        QElapsedTimer waited;
        waited.start();
        int before = -1;
        while (present() && waited.elapsed() < 10000) {
            const int now = count();
            if (now == before)
                return;
            before = now;
            settle(100);
        }
    }

    // Part of the list: in an item view, or in one of a column's rows (a column's holder may hold other controls
    // too, a sheet's close button or a field below the rows, which are outside the list).
    bool inList(const QQuickItem *item) const
    {
        if (m_found.rows.isEmpty())
            return holds(m_found.list, item);
        return std::any_of(m_found.rows.begin(), m_found.rows.end(), [item](const QPointer<QQuickItem> &row) { return row && holds(row, item); });
    }

    bool hasKeyboard() const { return inList(m_window->activeFocusItem()); }

    int press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, key, modifiers);
        settle();
        return present() ? current() : -2;
    }

    // Where the current row does not show whole in a view that scrolls around it, that view's name.
    QString hidingView() const
    {
        QQuickItem *at = row(current());
        if (!at)
            return QStringLiteral("no current row");
        for (QQuickItem *view = at->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            const QRectF rect = at->mapRectToItem(view, QRectF(0, 0, at->width(), at->height()));
            if (rect.top() < -0.5 || rect.bottom() > view->height() + 0.5)
                return view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className()).section(u'_', 0, 0)
                                                    : view->objectName();
        }
        return {};
    }

    // A shown, enabled item outside the list that Tab can stop at, in the list's popup (a popup keeps Tab in
    // itself) or else in its window; null when there is none.
    QQuickItem *tabStopOutside() const
    {
        QQuickItem *scope = popupOf(m_found.list);
        QQuickItem *stop = nullptr;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (stop || !shown(item) || !item->isEnabled() || inList(item) || (item != scope && item->inherits("QQuickPopupItem")))
                return;
            if (item->activeFocusOnTab()) {
                stop = item;
                return;
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(scope ? scope : m_window->contentItem());
        return stop;
    }

    // Tab stays in the list: a fault only where there is something else for it to reach.
    void neverLeaves()
    {
        if (QQuickItem *stop = tabStopOutside())
            fault(QStringLiteral("Tab never leaves the list (it never reaches %1)").arg(itemPath(stop)));
    }

    // Tab, up to a bound, until `until` holds of the item with the keyboard; every item passed is noted.
    bool tabUntil(const std::function<bool(QQuickItem *)> &until, int bound, QList<QQuickItem *> *passed = nullptr)
    {
        for (int tab = 0; tab < bound; ++tab) {
            QQuickItem *before = m_window->activeFocusItem();
            QTest::keyClick(m_window, Qt::Key_Tab);
            // A text editor keeps Tab for its text: the keyboard goes on past it as its focus chain does.
            if (before && before == m_window->activeFocusItem() && before->inherits("QQuickTextEdit"))
                if (QQuickItem *next = before->nextItemInFocusChain(true))
                    next->forceActiveFocus(Qt::TabFocusReason);
            settle(20);
            if (!present())
                return false;
            QQuickItem *focus = m_window->activeFocusItem();
            if (passed && focus)
                passed->append(focus);
            if (until(focus))
                return true;
        }
        return false;
    }

    void walkClick()
    {
        const int rows = count();
        int target = -1;
        for (int index = 0; index < rows && target < 1; ++index) {
            QQuickItem *at = row(index);
            if (at && shown(at) && wholeInWindow(at))
                target = index;
        }
        QQuickItem *at = row(target);
        // No row shows whole with one below it to click (a conversation of messages taller than its view, or
        // scrolled to its end): what a click does is not known, so Return is not held to it.
        if (!at || target >= rows - 1) {
            m_clickActs = false;
            return;
        }
        const QPoint point = at->mapToScene(QPointF(std::min(at->width() * 0.4, 160.0), at->height() / 2)).toPoint();
        const QString before = seen();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
        settle(250);
        // A row that opens what it stands for and closes its list (a picker's choice) has nothing more to show.
        if (!present())
            return;
        m_clickActs = seen() != before;
        // A row whose click opens what it stands for in a popup over the list (a card's detail) gives that popup
        // the keyboard, as it should; closed, it gives the keyboard back to the list.
        if (QQuickItem *focus = m_window->activeFocusItem(); !hasKeyboard() && focus && popupOf(focus)
                                                              && popupOf(focus) != popupOf(m_found.list)) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            settle(250);
            if (!present())
                return;
            if (!hasKeyboard())
                return fault(QStringLiteral("closing what a click on a row opened leaves the keyboard outside the list"));
        }
        if (!hasKeyboard()) {
            fault(QStringLiteral("a click on a row leaves the keyboard outside the list"));
            return;
        }
        const int from = current();
        const int moved = press(Qt::Key_Down);
        if (moved != -2 && moved <= from)
            fault(QStringLiteral("Down after a click on row %1 moves to %2 (%3)").arg(from).arg(moved).arg(currentState()));
    }

    bool wholeInWindow(QQuickItem *at) const
    {
        const QRectF rect = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
        if (!QRectF(QPointF(), m_window->size()).contains(rect))
            return false;
        for (QQuickItem *view = at->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            const QRectF inView = at->mapRectToItem(view, QRectF(0, 0, at->width(), at->height()));
            if (inView.top() < 0 || inView.bottom() > view->height())
                return false;
        }
        return true;
    }

    // Tab reaches the list from wherever the keyboard is; false (with the list given the keyboard) when not.
    void reachByTab()
    {
        const int bound = 120;
        if (hasKeyboard() && !tabUntil([this](QQuickItem *focus) { return !inList(focus); }, bound))
            return neverLeaves();
        if (!present())
            return;
        if (tabUntil([this](QQuickItem *focus) { return inList(focus); }, bound))
            return;
        QQuickItem *stuck = m_window->activeFocusItem();
        fault(QStringLiteral("Tab never reaches the list (it ends at %1)").arg(stuck ? itemPath(stuck) : QStringLiteral("nothing")));
        if (!present())
            return;
        if (QQuickItem *first = m_found.rows.isEmpty() ? m_found.list.data() : row(0))
            first->forceActiveFocus(Qt::TabFocusReason);
        settle();
    }

    // What the window shows of the row at `index` now, once a highlight that follows the current row has come;
    // null when it is not made.
    QImage rowPicture(int index) const
    {
        QQuickItem *at = row(index);
        if (!at || !shown(at) || !m_window->isVisible())
            return {};
        settle(300);
        const QImage full = m_window->grabWindow();
        const double scale = m_window->width() > 0 ? double(full.width()) / m_window->width() : 1;
        const QRectF rect = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
        return full.copy(QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & full.rect());
    }

    // The row the keys moved to from `plain` (its picture while it was not current) is drawn as current: enough
    // of its pixels stand 3:1 apart from how they were, as a state mark does, for a ring around it or a fill under
    // it (a faint tint changes every pixel and shows nothing). With `seenToo`, the mark's clearest pixels stand
    // 3:1 apart too, and Return on a row not drawn so is a fault.
    void expectDrawnCurrent(int index, const QImage &plain, const QString &how)
    {
        const QImage now = rowPicture(index);
        if (plain.isNull() || now.isNull() || plain.size() != now.size())
            return;
        int changed = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const QRgb a = plain.pixel(x, y);
                const QRgb b = now.pixel(x, y);
                if (a != b && quorvel::test::WindowReadability::contrastRatio(QColor::fromRgb(a), QColor::fromRgb(b))
                                  >= quorvel::test::WindowReadability::segmentRatio)
                    ++changed;
            }
        if (changed < now.width() + now.height()) {
            m_undrawn = index;
            return fault(QStringLiteral("%1 makes row %2 current but does not draw it so (%3 pixels stand 3:1 apart)")
                             .arg(how).arg(index).arg(changed));
        }
        if (!m_seenToo)
            return;
        if (const double apart = markContrast(now, plain); apart < quorvel::test::WindowReadability::segmentRatio)
            fault(QStringLiteral("%1 makes row %2 current, drawn only %3:1 apart from how it is otherwise").arg(how).arg(index).arg(apart, 0, 'f', 2));
    }

    // How far the mark of a state stands out: of the pixels that differ between the two pictures, the contrast
    // of each with what it is otherwise, read at the share the text measure reads ink at (a mark's soft edge does
    // not count against it, nor one stray pixel for it). 1 when nothing differs.
    static double markContrast(const QImage &marked, const QImage &otherwise)
    {
        QList<double> apart;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (const QRgb a = marked.pixel(x, y), b = otherwise.pixel(x, y); a != b)
                    apart.append(quorvel::test::WindowReadability::contrastRatio(QColor::fromRgb(a), QColor::fromRgb(b)));
        if (apart.isEmpty())
            return 1.0;
        std::sort(apart.begin(), apart.end(), std::greater<>());
        return apart.at(qsizetype(double(apart.size() - 1) * (1 - quorvel::test::WindowReadability::inkShare)));
    }

    // In a grid, Right and Left move one cell along its row and Down one row in the same column. How many cells
    // stand in its first row (1 in a column, or a grid of one column).
    int walkGridKeys(int first)
    {
        QQuickItem *start = row(first);
        QQuickItem *beside = row(first + 1);
        if (!start || !beside || std::abs(beside->y() - start->y()) > 0.5)
            return 1;
        if (const int right = press(Qt::Key_Right); right != first + 1)
            fault(QStringLiteral("Right does not move to the next cell from %1 (%2)").arg(first).arg(right));
        if (const int left = press(Qt::Key_Left); left != first)
            fault(QStringLiteral("Left does not move back to cell %1 (%2)").arg(first).arg(left));
        int columns = 1;
        while (row(first + columns) && std::abs(row(first + columns)->y() - start->y()) < 0.5)
            ++columns;
        if (first + columns >= count())
            return columns;
        const int down = press(Qt::Key_Down);
        QQuickItem *below = row(down);
        if (down != first + columns || !below || std::abs(below->x() - start->x()) > 0.5)
            fault(QStringLiteral("Down from cell %1 goes to %2, not to cell %3 below it").arg(first).arg(down).arg(first + columns));
        press(Qt::Key_Home);
        return columns;
    }

    void walkKeys()
    {
        const int last = lastShown();
        const int first = press(Qt::Key_Home);
        if (first < 0)
            return fault(QStringLiteral("Home selects no row (%1; %2)").arg(first).arg(currentState()));
        const int step = m_found.rows.isEmpty() && m_found.list->inherits("QQuickGridView") ? walkGridKeys(first) : 1;
        const QString before = seen();
        const QImage plain = rowPicture(first + step);
        const int next = press(Qt::Key_Down);
        // A list whose selection follows its current row (the sidebar, the notes) has opened the row already.
        m_opensAsItMoves = seen() != before;
        if (next <= first)
            fault(QStringLiteral("Down does not move on from row %1 (%2; %3)").arg(first).arg(next).arg(currentState()));
        else if (next == first + step)
            expectDrawnCurrent(next, plain, QStringLiteral("Down"));
        if (const int back = press(Qt::Key_Up); back != first)
            fault(QStringLiteral("Up does not move back to row %1 (%2)").arg(first).arg(back));
        if (const int paged = press(Qt::Key_PageDown); paged <= first)
            fault(QStringLiteral("Page Down does not move on (%1)").arg(paged));
        if (const int end = press(Qt::Key_End); end != last)
            fault(QStringLiteral("End goes to row %1, not the last row %2").arg(end).arg(last));
        else if (const QString view = hidingView(); !view.isEmpty())
            fault(QStringLiteral("the last row does not show whole in %1").arg(view));
        if (const int home = press(Qt::Key_Home); home != first)
            fault(QStringLiteral("Home does not go back to row %1 (%2)").arg(first).arg(home));
        else if (const QString view = hidingView(); !view.isEmpty())
            fault(QStringLiteral("the first row does not show whole in %1").arg(view));
    }

    // Each control of the current row shows without the pointer, and Tab from the row reaches it before the
    // keyboard leaves the list, which it does.
    void walkRowControls()
    {
        QQuickItem *at = row(current());
        if (!at)
            return;
        QList<QQuickItem *> controls;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item != at && item->inherits("QQuickAbstractButton")) {
                const QString name = itemText(item).isEmpty() ? item->objectName() : itemText(item);
                if (shownOpacity(item) < 0.05)
                    fault(QStringLiteral("the current row's control %1 shows only under the pointer").arg(name));
                else if (item->isEnabled() && !item->activeFocusOnTab())
                    fault(QStringLiteral("the current row's control %1 is not reached by Tab").arg(name));
                else if (item->isEnabled())
                    controls.append(item);
                return;
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(at);
        QList<QQuickItem *> passed;
        const QPointer<QQuickItem> keyboard = m_window->activeFocusItem();
        if (!tabUntil([this](QQuickItem *focus) { return !inList(focus); }, 4 * count() + 40, &passed)) {
            if (present())
                neverLeaves();
            return;
        }
        for (QQuickItem *control : controls) {
            // The row's own button that holds the keyboard (a row whose button covers it) is reached already.
            if (!passed.contains(control) && control != keyboard)
                fault(QStringLiteral("Tab from the current row never reaches its control %1").arg(itemText(control)));
        }
        if (keyboard)
            keyboard->forceActiveFocus(Qt::TabFocusReason);
        settle();
    }

    // In a popup with a search field, Down and Up in the field move the list's row while the field keeps the
    // keyboard, and Return there picks the row. True when the list is such a picker.
    bool walkPickerField()
    {
        QQuickItem *popup = popupOf(m_found.list);
        if (!popup)
            return false;
        QQuickItem *field = nullptr;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (field || !shown(item) || holds(m_found.list, item))
                return;
            if (isField(item) && item->isEnabled())
                field = item;
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(popup);
        if (!field)
            return false;
        field->forceActiveFocus(Qt::TabFocusReason);
        settle();
        const int from = current();
        const QImage plain = rowPicture(from + 1);
        const int down = press(Qt::Key_Down);
        if (down < 0 || down == from)
            fault(QStringLiteral("Down in the search field does not move the row (%1 to %2)").arg(from).arg(down));
        else if (down == from + 1)
            expectDrawnCurrent(down, plain, QStringLiteral("Down in the search field"));
        if (!field->hasActiveFocus())
            fault(QStringLiteral("Down in the search field takes the keyboard out of it"));
        field->forceActiveFocus(Qt::TabFocusReason);
        if (const int up = press(Qt::Key_Up); down > 0 && up != down - 1)
            fault(QStringLiteral("Up in the search field does not move the row back (%1 to %2)").arg(down).arg(up));
        field->forceActiveFocus(Qt::TabFocusReason);
        settle();
        walkReturn(QStringLiteral("in the search field"));
        return true;
    }

    // Return activates the current row as a click does: what the window shows changes. A row that a click only
    // gives the keyboard to (a dictionary's word) has nothing for Return to do.
    void walkReturn(const QString &where)
    {
        if (!present() || m_opensAsItMoves || !m_clickActs)
            return;
        // The row Return acts on is the one the user sees current.
        const int acting = current();
        const bool undrawn = m_seenToo && m_undrawn >= 0;
        const QString before = seen();
        QTest::keyClick(m_window, Qt::Key_Return);
        settle(400);
        const bool acted = seen() != before;
        if (!acted)
            fault(QStringLiteral("Return %1 does nothing").arg(where));
        else if (undrawn)
            fault(QStringLiteral("Return %1 acts on row %2, which the list does not draw as current").arg(where).arg(acting));
    }

    // An open combo box's list: the keyboard stays in the combo box, which moves the list's row.
    bool comboList() const
    {
        const QQuickItem *popup = popupOf(m_found.list);
        return popup && popup->parent() && popup->parent()->parent() && popup->parent()->parent()->inherits("QQuickComboBox");
    }

    // Down and Up move the open combo list's row, which is drawn the moment they do, and Return takes it.
    void walkComboKeys()
    {
        const int from = current();
        const QImage plain = rowPicture(from + 1);
        const int down = press(Qt::Key_Down);
        if (down < 0 || (down <= from && count() > from + 1))
            return fault(QStringLiteral("Down in the open list does not move its row (%1 to %2)").arg(from).arg(down));
        if (down == from + 1)
            expectDrawnCurrent(down, plain, QStringLiteral("Down in the open list"));
        const int up = press(Qt::Key_Up);
        if (down > 0 && up != -2 && up != down - 1)
            fault(QStringLiteral("Up in the open list does not move its row back (%1 to %2)").arg(down).arg(up));
        walkReturn(QStringLiteral("in the open list"));
    }

    // The keys first: a click or Return on a row may open it and close its list (a picker's choice), and a
    // picker's click is its choice, so its field's keys are walked instead.
    void walk()
    {
        waitWhole();
        if (!present())
            return;
        if (comboList())
            return walkComboKeys();
        reachByTab();
        if (!present())
            return;
        walkKeys();
        if (!present())
            return;
        walkRowControls();
        if (!present() || walkPickerField())
            return;
        walkClick();
        walkReturn(QStringLiteral("on the current row"));
    }

    // The keys alone: Tab reaches the list, the list keys move its current row, and a picker's field moves it.
    void walkKeysOnly()
    {
        waitWhole();
        if (!present())
            return;
        reachByTab();
        if (!present())
            return;
        walkKeys();
    }

    QStringList faults;

private:
    void fault(const QString &text)
    {
        if (!faults.contains(text))
            faults.append(text);
    }

    QQuickWindow *m_window;
    FoundList &m_found;
    // Also the stricter grade of what the user sees: the current row's mark 3:1 apart, Return on an undrawn row.
    bool m_seenToo;
    bool m_opensAsItMoves = false;
    // A row the keys made current that is drawn as the others (-1: none found).
    int m_undrawn = -1;
    // Whether a click on a row changed what the windows show; true until a click says otherwise.
    bool m_clickActs = true;
};

} // namespace

QList<FoundList> listsIn(QQuickWindow *window)
{
    QList<FoundList> found;
    // A column's rows, gathered under the view that scrolls them (or their column).
    QHash<QQuickItem *, QList<QQuickItem *>> columns;
    QList<QQuickItem *> columnOrder;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || exempt(item))
            return;
        if (isItemView(item)) {
            const int count = item->property("count").toInt();
            bool clickable = false;
            // Rows hidden in place are none of the list's.
            int rows = count;
            for (int index = 0; index < count; ++index) {
                QQuickItem *row = viewRow(item, index);
                if (row && !shown(row))
                    --rows;
                else if (row && !clickable)
                    clickable = anyTakesAClick(row);
            }
            // A strip (a tab bar's buttons) moves by Left and Right: not a column of rows.
            const bool strip = item->property("orientation").toInt() == Qt::Horizontal && item->property("flow").isNull();
            if (rows >= 2 && clickable && shown(item) && !strip && !isMenu(item))
                found.append(FoundList{item, {}, windowName(window) + u' ' + itemPath(item)});
            // Its delegates' own repeaters are parts of its rows.
            return;
        }
        if (item->inherits("QQuickRepeater")) {
            const int count = item->property("count").toInt();
            QQuickItem *holder = nearestScrolling(item);
            if (!holder)
                holder = item->parentItem();
            for (int index = 0; index < count; ++index) {
                QQuickItem *row = nullptr;
                QMetaObject::invokeMethod(item, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
                if (row && shown(row) && rowTakesAClick(row)) {
                    if (!columns.contains(holder))
                        columnOrder.append(holder);
                    columns[holder].append(row);
                }
            }
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    for (QQuickItem *holder : columnOrder) {
        QList<QQuickItem *> rows = columns.value(holder);
        // A row holding rows of its own (a section of a sidebar) gives way to them.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](QQuickItem *row) {
                                      return std::any_of(rows.begin(), rows.end(),
                                                         [row](QQuickItem *other) { return other != row && row->isAncestorOf(other); });
                                  }),
                   rows.end());
        // Rows of the same kind laid out beside the Repeaters' (a sidebar's first, fixed row) are rows too; a
        // small button of that kind (a sheet's close button above its rows) is none.
        const auto kind = [](const QQuickItem *item) { return QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0); };
        QSet<QString> kinds;
        qreal narrowest = std::numeric_limits<qreal>::max();
        for (QQuickItem *row : rows) {
            kinds.insert(kind(row));
            narrowest = std::min(narrowest, row->width());
        }
        const std::function<void(QQuickItem *)> alike = [&](QQuickItem *item) {
            if (!shown(item) || rows.contains(item) || isItemView(item))
                return;
            if (kinds.contains(kind(item)) && rowTakesAClick(item) && item->width() >= 0.5 * narrowest
                && std::none_of(rows.begin(), rows.end(), [item](QQuickItem *row) { return row->isAncestorOf(item) || item->isAncestorOf(row); })) {
                rows.append(item);
                return;
            }
            for (QQuickItem *child : item->childItems())
                alike(child);
        };
        alike(holder);
        const auto top = [](QQuickItem *row) { return row->mapToScene(QPointF()).y(); };
        std::stable_sort(rows.begin(), rows.end(), [&](QQuickItem *a, QQuickItem *b) { return top(a) < top(b); });
        bool column = rows.size() >= 2;
        for (qsizetype index = 1; column && index < rows.size(); ++index)
            column = top(rows.at(index)) >= top(rows.at(index - 1)) + rows.at(index - 1)->height() - 1;
        if (!column || isItemView(holder) || exempt(holder))
            continue;
        FoundList list{holder, {}, windowName(window) + u' ' + itemPath(holder)};
        for (QQuickItem *row : rows)
            list.rows.append(row);
        found.append(list);
    }
    return found;
}

QStringList walkList(QQuickWindow *window, FoundList &found, bool seenToo)
{
    ListUnderWalk list(window, found, seenToo);
    if (!list.present())
        return {};
    list.walk();
    return list.faults;
}

QStringList walkListKeys(QQuickWindow *window, FoundList &found)
{
    ListUnderWalk list(window, found, false);
    if (!list.present())
        return {};
    list.walkKeysOnly();
    return list.faults;
}

} // namespace walk
