#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/QJSValue>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <functional>

class QKeyEvent;

namespace quorvel {

// Space and the left and right arrows for the note page, without a menu command. Watches the key
// presses of the page's own window (the target item's window()) and hands them to the page only while
// nothing else wants them: no popup or dialog is open (a tooltip showing is none), no Ctrl, Alt or Meta
// is held, and the focus is not in a text that takes typing or a control reached with the keyboard (a
// focused list does not block; a click leaves the keys with the page). The handler answers whether
// it used the key; a used key goes no further. The page's own shortcuts (Ctrl+1 … Ctrl+9, Ctrl+Shift+C)
// also work while a read-only text of the page has the keyboard, which would otherwise claim them.
class MacNoteKeysModifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // QML handlers: spaceHandler() and arrowHandler(step), each returning true when the key was used.
    Q_PROPERTY(QJSValue spaceHandler READ spaceHandler WRITE setSpaceHandler NOTIFY handlersChanged)
    Q_PROPERTY(QJSValue arrowHandler READ arrowHandler WRITE setArrowHandler NOTIFY handlersChanged)

public:
    explicit MacNoteKeysModifier(QObject *parent = nullptr);
    ~MacNoteKeysModifier() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    QJSValue spaceHandler() const { return m_spaceHandler; }
    void setSpaceHandler(const QJSValue &handler);
    QJSValue arrowHandler() const { return m_arrowHandler; }
    void setArrowHandler(const QJSValue &handler);

    // The page's handlers from C++ (they take precedence over the QML ones).
    std::function<bool()> onSpace;
    std::function<bool(int step)> onArrow;

    // The window the monitor watches (null until the target is in one).
    QQuickWindow *window() const { return m_window; }

    // Whether the key event is the page's to handle; if so, the handler's answer (true: swallow).
    bool handleKeyDown(QKeyEvent *event);

    // A popup or dialog of the window's overlay is open; a tooltip is not one.
    static bool hasOpenPopup(QQuickWindow *window);
    // A focused item that takes keys itself: a text that takes typing, or a control reached with the
    // keyboard (Tab, a shortcut) that is not inside a list. A click on a control or into a read-only text
    // leaves the keys with the page.
    static bool focusTakesKeys(QQuickItem *focus);
    // Whether the page's shortcut for `key` goes through while `focus`, a read-only text of the page (a
    // summary or transcript clicked into), has the keyboard: every chord but copying and selecting all.
    static bool readOnlyTextPassesOn(const QKeyEvent &key, const QQuickItem *focus);

Q_SIGNALS:
    void targetChanged();
    void handlersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    bool callSpace();
    bool callArrow(int step);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QJSValue m_spaceHandler;
    QJSValue m_arrowHandler;
};

} // namespace quorvel
