#pragma once

#include <QtCore/QObject>

class QQuickWindow;

namespace quorvel {

// A hidden item keeps the keyboard focus it had (Qt Quick moves no focus when an item is hidden), so what is
// typed next lands in a field nobody sees: the e-mail field under a confirmation screen, a page's search under
// another page. For every window of the app, a key aimed at an item that is not shown is dropped and the
// focus goes back to the window's content, so the next key goes where the user sees it.
class HiddenFocusGuard : public QObject
{
    Q_OBJECT

public:
    // One guard for the whole application; a second call does nothing.
    static void install();

    // True when the window's keyboard focus is on an item that is not shown; that focus is then cleared.
    static bool dropHiddenFocus(QQuickWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace quorvel
