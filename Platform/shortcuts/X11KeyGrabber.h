#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <optional>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace quorvel {

// System-wide key combinations on an X11 display: passive grabs on the root window (also with Caps Lock
// and Num Lock on, which X counts as modifiers) and the key presses they deliver, read from the
// application's native events. A combination another client grabbed first cannot be had and is reported
// as taken. Lives on the user-interface thread, over the application's own display connection: the keyboard map
// and the Num Lock bit are asked of the server once and kept until the server says the map changed, so neither a
// grab nor a press waits on a round trip for them.
class X11KeyGrabber : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // X modifier bits.
    enum Modifier : quint16 { shift = 0x1, control = 0x4, alt = 0x8, super = 0x40 };
    enum class GrabResult { grabbed, taken, unknownKey };

    X11KeyGrabber(xcb_connection_t *connection, quint32 rootWindow, QObject *parent = nullptr);
    ~X11KeyGrabber() override;

    // Grabs `keysym` with exactly `modifiers` under `id`, replacing what `id` held before.
    GrabResult grab(int id, quint32 keysym, quint16 modifiers);
    void ungrab(int id);
    bool isGrabbed(int id) const { return m_grabs.contains(id); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // A grabbed combination went down.
    void pressed(int id);

private:
    struct Grab
    {
        quint8 keycode;
        quint16 modifiers;
    };

    void release(const Grab &grab);
    // The first keycode that produces `keysym` in the kept keyboard map; 0 for none.
    quint8 keycodeOf(quint32 keysym);
    quint16 numLockMask();
    // The lock states a grab must cover: none, Caps Lock, Num Lock and both.
    QList<quint16> lockVariants();

    xcb_connection_t *m_connection;
    quint32 m_root;
    QHash<int, Grab> m_grabs;
    // Both read on first use, dropped when the server announces a new keyboard map.
    _XCBKeySymbols *m_symbols = nullptr;
    std::optional<quint16> m_numLockMask;
};

} // namespace quorvel
