#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

struct xcb_connection_t;

namespace quorvel {

// The keys that paste: Ctrl+V in most programs, Ctrl+Shift+V or Shift+Insert in terminals.
enum class PasteChord { ctrlV, ctrlShiftV, shiftInsert };
// The X selection a paste reads.
enum class PasteSelection { clipboard, primary };

// The window in front: the active window of the window manager, else the one with the input focus.
struct FrontWindow
{
    quint32 window = 0;
    std::optional<qint32> pid;
    // The class part of WM_CLASS ("Gnome-terminal", "firefox"); empty when the window has none.
    QString windowClass;
    // The instance part of WM_CLASS ("gnome-terminal", "Navigator").
    QString windowInstance;
};

// What pasting into another program needs of the desktop: which window is in front, whether another
// client holds the keyboard, and the synthetic paste chord itself.
class PasteKeyboard
{
public:
    virtual ~PasteKeyboard() = default;
    virtual std::optional<FrontWindow> frontWindow() = 0;
    // Another client holds the keyboard grab (a password prompt, a screen locker).
    virtual bool keyboardGrabbedElsewhere() = 0;
    // A key other than a modifier is down (a hot key's grab would swallow our keys meanwhile).
    virtual bool otherKeysDown() = 0;
    // The chord with exactly its modifiers: modifiers the user still holds are lifted for it and pressed
    // again after. False when no key could be posted.
    virtual bool postPaste(PasteChord chord) = 0;
    // Ctrl+C with exactly Ctrl, held modifiers lifted as for the paste. False when no key could be posted.
    virtual bool postCopy() = 0;
};

// Over an X11 connection (the application's own, so our own hot-key grab is not someone else's): EWMH
// for the front window, GrabKeyboard as the probe of a held keyboard, XTEST for the keys.
class X11PasteKeyboard final : public PasteKeyboard
{
public:
    X11PasteKeyboard(xcb_connection_t *connection, quint32 rootWindow);
    ~X11PasteKeyboard() override;

    std::optional<FrontWindow> frontWindow() override;
    bool keyboardGrabbedElsewhere() override;
    bool otherKeysDown() override;
    bool postPaste(PasteChord chord) override;
    bool postCopy() override;

private:
    bool postChord(quint32 modifier, quint32 key, bool withShift);
    quint32 atom(const char *name);
    quint8 keycode(quint32 keysym);

    xcb_connection_t *m_connection;
    quint32 m_root;
};

} // namespace quorvel
