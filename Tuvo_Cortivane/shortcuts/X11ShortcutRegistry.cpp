/*
 * Keeps the key grabs on an X11 display in step with the stored shortcuts. A changed binding or
 * handler reaches bindingChanged, which hands grabAsBound to FirstFrameWait; grabAsBound reads the
 * binding when it runs, so a delayed call acts on the state of that moment. x11Combination turns
 * the Qt sequence into the keysym and modifier bits the grabber takes. The grabber knows a name
 * only by its enum value as an int, and its presses come back with that id and go to keyDown.
 */
#include "X11ShortcutRegistry.h"

#include "SingleKeyTable.h"
#include "shortcuts/X11KeyGrabber.h"
#include "support/FirstFrameWait.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

namespace quorvel {
namespace {

const Logger &shortcutLog()
{
    static const Logger log(QStringLiteral("GlobalShortcuts"));
    return log;
}

// X keysyms of the keys a shortcut may end in (Latin-1 keys share their code).
std::optional<quint32> keysymOf(int key)
{
    // Letters use the lower-case keysym whatever the modifiers: Qt::Key_C is 'a' + 2 = 0x63. Shift
    // travels in the modifier bits instead.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    // Qt's codes for digits and space equal their Latin-1 keysyms, as with 0x35 for 5, so a cast
    // is enough.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return quint32(key);
    // Both ranges run without gaps, so the distance from F1 carries over: F24 is 0xffbe + 23 =
    // 0xffd5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint32(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_Comma: return 0x2c;
    case Qt::Key_Period: return 0x2e;
    case Qt::Key_Slash: return 0x2f;
    case Qt::Key_Semicolon: return 0x3b;
    case Qt::Key_Minus: return 0x2d;
    case Qt::Key_Equal: return 0x3d;
    default:
        // Of the table's rows only those with XF86 keys get this far, since its plain function
        // keys are answered by the range above.
        if (const std::optional<SingleKey> entry = SingleKeyMenu::entryForKey(key))
            return entry->keysym;
        return std::nullopt;
    }
}

} // namespace

X11ShortcutRegistry::X11ShortcutRegistry(Preferences &preferences, xcb_connection_t *connection, quint32 rootWindow,
                                         QObject *parent)
    : GlobalShortcutRegistry(preferences, parent)
    , m_grabber(std::make_unique<X11KeyGrabber>(connection, rootWindow))
{
    // Connected before the first grabs are asked for, so a press has a receiver from the start.
    connect(m_grabber.get(), &X11KeyGrabber::pressed, this, [this](int id) { keyDown(GlobalShortcutName(id)); });
    // A virtual call made in the base constructor would not reach this class's bindingChanged, so
    // the first pass over the names is made here, once the grabber exists.
    for (GlobalShortcutName name : GlobalShortcutNames::all())
        bindingChanged(name);
}

// Defined here because the header only declares X11KeyGrabber, and the unique_ptr needs the full
// type to delete it.
X11ShortcutRegistry::~X11ShortcutRegistry() = default;

X11ShortcutRegistry *X11ShortcutRegistry::createForApplication(Preferences &preferences, QObject *parent)
{
    // The native interface is null on other platforms, such as Wayland, so this one test also
    // covers them and a missing application object.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        shortcutLog().warning(u"⚠️", QStringLiteral("Not running on an X11 display (%1): system-wide shortcuts are off")
                                         .arg(QGuiApplication::platformName()));
        return nullptr;
    }
    // The iterator starts at the first screen of the display, and its root window is the one the
    // grabs are made on.
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return new X11ShortcutRegistry(preferences, connection, screen->root, parent);
}

bool X11ShortcutRegistry::isGrabbed(GlobalShortcutName name) const
{
    return m_grabber->isGrabbed(int(name));
}

std::optional<std::pair<quint32, quint16>> X11ShortcutRegistry::x11Combination(const QKeySequence &sequence)
{
    // An empty sequence counts 0 and a two-step one such as "Ctrl+K, Ctrl+C" counts 2; neither can
    // be a single grab.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const std::optional<quint32> keysym = keysymOf(combination.key());
    if (!keysym)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // Ctrl+Shift+C becomes keysym 0x63 with the control and shift bits set. Other Qt modifiers,
    // such as the keypad one, are left out of the bits.
    quint16 bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= X11KeyGrabber::shift;
    if (modifiers & Qt::ControlModifier)
        bits |= X11KeyGrabber::control;
    if (modifiers & Qt::AltModifier)
        bits |= X11KeyGrabber::alt;
    if (modifiers & Qt::MetaModifier)
        bits |= X11KeyGrabber::super;
    return std::pair(*keysym, bits);
}

void X11ShortcutRegistry::bindingChanged(GlobalShortcutName name)
{
    // Each grab asks the X server several times: at the start they wait for the first frame, in the order asked.
    FirstFrameWait::run(this, [this, name] { grabAsBound(name); });
}

void X11ShortcutRegistry::grabAsBound(GlobalShortcutName name)
{
    // Dropped first, so a name that is now unbound, disabled or grabbed does not still count as
    // taken; only a refused grab puts it back.
    m_taken.remove(name);
    const std::optional<QKeySequence> sequence = shortcut(name);
    // A name needs all three to hold its keys: a stored sequence, at least one handler and being
    // enabled. Losing one of them lets the keys go.
    if (!sequence || handlerCount(name) == 0 || !isEnabled(name)) {
        m_grabber->ungrab(int(name));
        return;
    }
    const QString text = sequence->toString(QKeySequence::PortableText);
    const auto combination = x11Combination(*sequence);
    const X11KeyGrabber::GrabResult result = combination ? m_grabber->grab(int(name), combination->first, combination->second)
                                                         : X11KeyGrabber::GrabResult::unknownKey;
    switch (result) {
    case X11KeyGrabber::GrabResult::grabbed:
        return;
    case X11KeyGrabber::GrabResult::taken:
        // Entered before the signal goes out, so a slot that asks isTaken() for this name already
        // gets true.
        m_taken.insert(name);
        shortcutLog().warning(u"⚠️", QStringLiteral("%1 is taken by another program: %2 has no shortcut until it is free or changed")
                                         .arg(text, GlobalShortcutNames::toString(name)));
        Q_EMIT shortcutTaken(name);
        return;
    case X11KeyGrabber::GrabResult::unknownKey:
        shortcutLog().warning(u"⚠️", QStringLiteral("%1 cannot be a system-wide shortcut on this keyboard (%2)")
                                         .arg(text, GlobalShortcutNames::toString(name)));
        return;
    }
}

} // namespace quorvel
