#pragma once

#include <QtCore/QtGlobal>

#include <optional>

struct xcb_connection_t;

namespace quorvel {

// Who holds the PRIMARY selection (the text selected anywhere on an X11 desktop).
class SelectionOwner
{
public:
    virtual ~SelectionOwner() = default;
    // The process of the client that owns PRIMARY; none when nobody owns it or the server cannot tell.
    virtual std::optional<qint32> primaryOwnerPid() = 0;
};

// The owner window's client process through the X-Resource extension (the server's own record of the
// client, not a property the client wrote about itself).
class X11SelectionOwner final : public SelectionOwner
{
public:
    explicit X11SelectionOwner(xcb_connection_t *connection);
    std::optional<qint32> primaryOwnerPid() override;

private:
    xcb_connection_t *m_connection;
};

} // namespace quorvel
