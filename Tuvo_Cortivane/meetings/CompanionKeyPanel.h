#pragma once

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

// The companion's window: a frameless tool window above other windows on every desktop that refuses the
// keyboard focus unless its controller allows it, so typing elsewhere (a dictation included) is never taken.
// It carries its content's palette as its own, and on to every menu, popup and tooltip its items hold, each
// time the appearance switches. Its content goes first as it is destroyed, while the window is still whole: left
// to the window's own end, the content's items outlived its scene and were torn down under a half-destroyed window.
class CompanionKeyPanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit CompanionKeyPanel(QWindow *parent = nullptr);
    ~CompanionKeyPanel() override;

    bool keyboardFocusEnabled() const { return m_keyboardFocusEnabled; }
    // Off sets Qt::WindowDoesNotAcceptFocus again; on clears it (the window can then be activated).
    void setKeyboardFocusEnabled(bool enabled);
    // Makes `content` the window's view (it fills the window and goes with it); the window's palette then
    // follows the content's from now on.
    void hold(QQuickItem *content);

private:
    bool m_keyboardFocusEnabled = false;
    QPointer<QQuickItem> m_content;
    QMetaObject::Connection m_carry;
};

} // namespace quorvel
