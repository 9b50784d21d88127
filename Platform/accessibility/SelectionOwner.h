#pragma once

#include "accessibility/PasteKeyboard.h"

#include <QtCore/QtGlobal>

#include <optional>

struct xcb_connection_t;

namespace quorvel {

// Who holds the PRIMARY selection (the text selected anywhere on an X11 desktop), or the CLIPBOARD.
class SelectionOwner
{
public:
    virtual ~SelectionOwner() = default;
    // The process of the client that owns the selection; none when nobody owns it or the server cannot tell.
    virtual std::optional<qint32> ownerPid(PasteSelection selection) = 0;
    std::optional<qint32> primaryOwnerPid() { return ownerPid(PasteSelection::primary); }
    // Whether the owner is a window of this very connection (the application's own clipboard).
    virtual bool ownedByThisConnection(PasteSelection selection) = 0;
};

// The owner window's client process through the X-Resource extension (the server's own record of the
// client, not a property the client wrote about itself).
class X11SelectionOwner final : public SelectionOwner
{
public:
    explicit X11SelectionOwner(xcb_connection_t *connection);
    std::optional<qint32> ownerPid(PasteSelection selection) override;
    bool ownedByThisConnection(PasteSelection selection) override;

private:
    quint32 ownerWindow(PasteSelection selection);

    xcb_connection_t *m_connection;
};

} // namespace quorvel
