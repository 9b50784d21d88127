#pragma once

#include <QtQuick/QQuickWindow>

class QQuickItem;

namespace quorvel {

// The companion's window: a frameless tool window above other windows on every desktop that refuses the
// keyboard focus unless its controller allows it, so typing elsewhere (a dictation included) is never taken.
// It carries its content's palette as its own, and on to every menu, popup and tooltip its items hold, each
// time the appearance switches.
class CompanionKeyPanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit CompanionKeyPanel(QWindow *parent = nullptr);

    bool keyboardFocusEnabled() const { return m_keyboardFocusEnabled; }
    // Off sets Qt::WindowDoesNotAcceptFocus again; on clears it (the window can then be activated).
    void setKeyboardFocusEnabled(bool enabled);
    // Makes `content` the window's view (it fills the window and goes with it); the window's palette then
    // follows the content's from now on.
    void hold(QQuickItem *content);

private:
    bool m_keyboardFocusEnabled = false;
};

} // namespace quorvel
