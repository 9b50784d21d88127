/*
 * Asks the window manager to bring a process's window forward, and checks afterwards whether that
 * process really has the keyboard. activateProcess matches the pid against the window manager's
 * client list and sends a request without waiting for its effect. holdsKeyboard is the separate
 * question to ask before posting keys; it resolves both the active window and the focus window to
 * a process through ownerPid.
 */
#include "accessibility/WindowActivation.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

// Replies come from malloc, hence free as the deleter; a null reply stays null for the caller to
// test.
template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply *reply)
{
    return {reply, &std::free};
}

} // namespace

// The connection is borrowed and must outlive this object.
X11WindowActivation::X11WindowActivation(xcb_connection_t *connection, quint32 rootWindow)
    : m_connection(connection)
    , m_root(rootWindow)
{
}

quint32 X11WindowActivation::atom(const char *name)
{
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// True means that a request was sent, not that the window is active yet. A pid of 0 or less is
// turned away because 0 marks a window without a known process in the list below.
bool X11WindowActivation::activateProcess(qint32 pid)
{
    if (!m_connection || xcb_connection_has_error(m_connection) || pid <= 0)
        return false;
    // Every question is sent before the first answer is read: one round trip to the server per step, never one
    // per window (on a slow link each costs the window's thread its whole time).
    const auto interning = [this](const char *name) {
        return xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
    };
    const xcb_intern_atom_cookie_t atomCookies[] = {interning("_NET_CLIENT_LIST"), interning("_NET_WM_PID"),
                                                    interning("_NET_ACTIVE_WINDOW")};
    quint32 atoms[3];
    for (int i = 0; i < 3; ++i) {
        auto reply = own(xcb_intern_atom_reply(m_connection, atomCookies[i], nullptr));
        atoms[i] = reply ? reply->atom : XCB_ATOM_NONE;
    }
    const quint32 clientList = atoms[0];
    const quint32 pidAtom = atoms[1];
    const quint32 activeAtom = atoms[2];
    auto clients = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    // A window manager that keeps no client list leaves the property missing, which shows as
    // format 0.
    if (!clients || clients->format != 32)
        return false;
    // Points into the reply, so clients must stay alive until the message has been filled in.
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(clients.get()));
    // The length is in bytes and a window id takes four: 40 bytes are 10 windows.
    const int count = xcb_get_property_value_length(clients.get()) / 4;
    std::vector<xcb_get_property_cookie_t> owners;
    owners.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        owners.push_back(xcb_get_property(m_connection, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<qint32> ownerPids(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        // Answers are collected in the order of the requests, so index i still belongs to
        // windows[i]. A window closed meanwhile gives no reply and keeps the pid 0.
        auto owner = own(xcb_get_property_reply(m_connection, owners[size_t(i)], nullptr));
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) >= 4)
            ownerPids[size_t(i)] = qint32(*static_cast<const quint32 *>(xcb_get_property_value(owner.get())));
    }
    // The newest client of that process is the likeliest to have been the one in front.
    for (int i = count - 1; i >= 0; --i) {
        if (ownerPids[size_t(i)] != pid)
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // The message names the window to activate but is sent to the root, where the window
        // manager listens through the substructure masks.
        message.window = windows[i];
        message.type = activeAtom;
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        // Without the flush the request could stay in xcb's buffer.
        xcb_flush(m_connection);
        return true;
    }
    return false;
}

// Climbs from the window towards the root and returns the first _NET_WM_PID found. None when the
// root is reached or a window disappears during the climb.
std::optional<qint32> X11WindowActivation::ownerPid(quint32 window)
{
    const quint32 pidAtom = atom("_NET_WM_PID");
    // The focus may sit on a child of the client window.
    for (quint32 current = window; current != XCB_WINDOW_NONE && current != m_root;) {
        auto owner = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, current, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) >= 4)
            return qint32(*static_cast<const quint32 *>(xcb_get_property_value(owner.get())));
        auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            break;
        current = tree->parent;
    }
    return std::nullopt;
}

// Both conditions must hold, as the active-window property and the input focus are set separately
// and one can change before the other.
bool X11WindowActivation::holdsKeyboard(qint32 pid)
{
    if (!m_connection || xcb_connection_has_error(m_connection) || pid <= 0)
        return false;
    auto active = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // An ownerPid without a value compares unequal to any pid, so a window of unknown process
    // counts as not ours.
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) < 4
        || ownerPid(*static_cast<const quint32 *>(xcb_get_property_value(active.get()))) != pid)
        return false;
    auto focus = own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // None and pointer-root are focus states without a window to trace to a process.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    return ownerPid(focus->focus) == pid;
}

} // namespace quorvel
