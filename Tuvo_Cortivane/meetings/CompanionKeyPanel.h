#pragma once

#include <QtQuick/QQuickWindow>

namespace quorvel {

// The companion's window: a frameless tool window above other windows on every desktop that refuses the
// keyboard focus unless its controller allows it, so typing elsewhere (a dictation included) is never taken.
class CompanionKeyPanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit CompanionKeyPanel(QWindow *parent = nullptr);

    bool keyboardFocusEnabled() const { return m_keyboardFocusEnabled; }
    // Off sets Qt::WindowDoesNotAcceptFocus again; on clears it (the window can then be activated).
    void setKeyboardFocusEnabled(bool enabled);

private:
    bool m_keyboardFocusEnabled = false;
};

} // namespace quorvel
