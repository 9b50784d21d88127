/*
 * Finds the window that owns a selection and tells from its id whether it belongs to this
 * connection, or asks the server which process is behind it. Both public calls start from
 * ownerWindow, which also checks the connection: a window other than none means that the
 * connection can be used for the next step.
 */
#include "accessibility/SelectionOwner.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply *reply)
{
    return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

} // namespace

X11SelectionOwner::X11SelectionOwner(xcb_connection_t *connection)
    : m_connection(connection)
{
}

quint32 X11SelectionOwner::ownerWindow(PasteSelection selection)
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return XCB_WINDOW_NONE;
    // PRIMARY is an atom predefined by the protocol; CLIPBOARD is not and has to be looked up by
    // name, 9 being its length.
    xcb_atom_t atom = XCB_ATOM_PRIMARY;
    if (selection == PasteSelection::clipboard) {
        auto clipboard = own(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr));
        if (!clipboard)
            return XCB_WINDOW_NONE;
        atom = clipboard->atom;
    }
    auto owner = own(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11SelectionOwner::ownedByThisConnection(PasteSelection selection)
{
    const xcb_window_t owner = ownerWindow(selection);
    if (owner == XCB_WINDOW_NONE)
        return false;
    // The server hands each connection its own range of resource ids.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // With a mask of 0x001fffff and a base of 0x04600000, window 0x04600007 loses its low bits and
    // equals the base, so it is ours.
    return (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

std::optional<qint32> X11SelectionOwner::ownerPid(PasteSelection selection)
{
    const xcb_window_t owner = ownerWindow(selection);
    if (owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!extension || !extension->present)
        return std::nullopt;
    // Any resource id names the client that made it, so the owner window is enough to ask about
    // its process.
    xcb_res_client_id_spec_t client{owner, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto ids = own(xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &client), nullptr));
    if (!ids)
        return std::nullopt;
    // Takes the first entry that is a process id and has a value.
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return qint32(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

} // namespace quorvel
