/*
 * Opens its own connection to an X display and answers questions about it through blocking request
 * and reply pairs. Searches walk the window tree down from the root, skip windows that are not
 * viewable, and read titles and process ids through one property helper. Pictures come from the
 * root window, so they hold whatever covers a window too. Reading the clipboard is the one call
 * that waits for an event: it lends the owner a window to write on and collects the text from
 * there. The connection and root taken at construction serve every query.
 */
#pragma once

#include "EventWait.h"
#include "TestOutput.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace quorvel::test {

// What a user sees on an X display and what they can copy from it, read by a client of the test's own: windows
// found by their title, the screen's pixels, and the text on the clipboard.
class XScreenReader
{
public:
    // The display has to accept the connection, because the root window is read from its setup
    // data at once. It is the root of the first screen listed there.
    explicit XScreenReader(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    // Ends the connection that connection() hands out, so a helper built over it, such as an
    // XTestKeyboard, has to be destroyed first.
    ~XScreenReader() { xcb_disconnect(m_connection); }
    // A copy would disconnect the same connection a second time.
    XScreenReader(const XScreenReader &) = delete;
    XScreenReader &operator=(const XScreenReader &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // Costs one round trip per call. The 0 asks the server to create the atom if the name is new,
    // so XCB_ATOM_NONE means that the request failed, not that the name is unknown.
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // A shown window titled `title` anywhere under `parent` (window managers frame their clients).
    xcb_window_t windowTitled(const QByteArray &title, xcb_window_t parent = XCB_WINDOW_NONE) const
    {
        // A default argument cannot name a member, so XCB_WINDOW_NONE stands for the root here.
        if (parent == XCB_WINDOW_NONE)
            parent = m_root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        // A window can close between being listed and being asked about; its branch then simply
        // holds no match.
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // Goes depth first and stops at the first match, so of two windows with the same title the
        // one met first is answered.
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown)
                continue;
            // Titles have to match byte for byte. A child's own title is tried before the windows
            // inside it.
            found = title == windowTitle(children[i]) ? children[i] : windowTitled(title, children[i]);
        }
        std::free(tree);
        return found;
    }

    // The title the window manager shows (UTF-8), else the plain one.
    QByteArray windowTitle(xcb_window_t window) const
    {
        const QByteArray shown = property(window, atom("_NET_WM_NAME"));
        return shown.isEmpty() ? property(window, XCB_ATOM_WM_NAME) : shown;
    }

    // Answers the raw bytes of a property of any type and leaves it on the window. The limit of
    // 256 counts 32-bit units, so at most 1024 bytes come back. A missing property and a failed
    // request both give an empty array.
    QByteArray property(xcb_window_t window, xcb_atom_t name) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        // The value points into the reply, so it is copied before the reply is freed.
        const QByteArray text =
            reply ? QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply))
                  : QByteArray();
        std::free(reply);
        return text;
    }

    // The window's place on the screen and its size.
    QRect frameOf(xcb_window_t window) const
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        // The geometry reply places a window relative to its parent, which may be a manager's
        // frame, so the corner is translated to root coordinates and only the size is taken from
        // the geometry.
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QRect frame = geometry && origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
        std::free(geometry);
        std::free(origin);
        return frame;
    }

    // What the screen shows in `area` (the whole screen when empty).
    QImage pixels(QRect area = {}) const
    {
        if (area.isEmpty())
            area = frameOf(m_root);
        // The server refuses an area that reaches beyond the screen, and the answer is then a null
        // image.
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(area.x()), qint16(area.y()),
                          quint16(area.width()), quint16(area.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        // Reads the rows as 32-bit pixels without padding, width * 4 bytes each. QImage only wraps
        // the reply's memory here, so copy() has to come before the free.
        QImage copy =
            QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
        std::free(reply);
        return copy;
    }

    // Saves the screen as "<name>.png" in the test output folder (testOutputFolder) and
    // answers its path.
    QString saveScreen(const QString &name) const
    {
        const QString folder = testOutputFolder();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // An empty path tells the caller that the screen could not be read or the file not
        // written.
        return pixels().save(path) ? path : QString();
    }

    // The text on the clipboard as its owner hands it to a program pasting it; none when nobody owns it or
    // the owner does not answer within `timeoutMs`.
    std::optional<QString> clipboardText(int timeoutMs = 10000) const
    {
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom("CLIPBOARD")), nullptr);
        const xcb_window_t holder = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(owner);
        if (holder == XCB_WINDOW_NONE)
            return std::nullopt;
        // The owner delivers the text as a property on a window of the asker, so a 1x1 window is
        // made for it; it is never mapped.
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t property = atom("TUVO_TEST_PASTE");
        xcb_convert_selection(m_connection, window, atom("CLIPBOARD"), atom("UTF8_STRING"), property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        bool answered = false;
        bool converted = false;
        waitUntil(
            [&] {
                // Polling returns at once when nothing is queued, which leaves the time limit to
                // waitUntil. Events of other kinds are taken off the queue and dropped.
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    // The top bit marks an event sent by another client, as this answer is: a
                    // selection notify of type 31 arrives as 159, and 159 & 0x7f is 31 again.
                    if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                        answered = true;
                        // An owner that cannot give UTF-8 text answers with no property, so a
                        // refusal ends the wait early and still yields no text.
                        converted = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_ATOM_NONE;
                    }
                    std::free(event);
                }
                return answered;
            },
            timeoutMs);
        std::optional<QString> text;
        if (converted) {
            // The 1 deletes the property once it is read to its end; the limit of 1 << 20 units is
            // 4 MiB.
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
            if (reply)
                text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
            std::free(reply);
        }
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
        return text;
    }

    // A property's 32-bit numbers (CARDINAL, WINDOW, ATOM).
    static QList<quint32> cardinals(const QByteArray &value)
    {
        QList<quint32> numbers;
        // Takes whole numbers only: 10 bytes give two, and the last 2 bytes are ignored. An empty
        // property gives an empty list.
        for (qsizetype at = 0; at + 4 <= value.size(); at += 4) {
            quint32 number;
            std::memcpy(&number, value.constData() + at, 4);
            numbers.append(number);
        }
        return numbers;
    }

    // Every viewable window whose _NET_WM_PID is `pid`, looked for down to `frameDepth` levels of frames under the
    // root (a manager's frame holds no _NET_WM_PID; its client does).
    QList<xcb_window_t> shownWindowsOf(qint64 pid, int frameDepth) const
    {
        QList<xcb_window_t> shown;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        // A std::function, because the lambda has to call itself by name.
        const std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t parent, int depth) {
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
            if (!tree)
                return;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
                const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                if (!viewable)
                    continue;
                const QList<quint32> owner = cardinals(property(children[i], pidAtom));
                // A window that matches is not searched further, so its own children are not
                // listed. With frameDepth 0 only the root's children are looked at; with 1, their
                // children as well.
                if (!owner.isEmpty() && qint64(owner.constFirst()) == pid)
                    shown << children[i];
                else if (depth < frameDepth)
                    walk(children[i], depth + 1);
            }
            std::free(tree);
        };
        walk(m_root, 0);
        return shown;
    }

private:
    // Declared before m_root, whose initialiser already uses the connection.
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

} // namespace quorvel::test
