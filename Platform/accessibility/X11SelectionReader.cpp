/*
 * Copies a selection out of its owner on a worker thread, over a connection opened for that one
 * read. X11SelectionReader::read starts copySelection, which asks for the list of types, then for
 * one text form, then for the remaining MIME types. Conversation makes each request in convert()
 * and waits for the answer in waitFor(), bounded both per answer and for the whole snapshot. A
 * timeout at any conversion drops the whole snapshot, while a refused type is merely left out.
 */
#include "accessibility/SelectionReader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QSet>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

using Deadline = std::chrono::steady_clock::time_point;
using namespace std::chrono_literals;

template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply *reply)
{
    return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

// One conversion's result: the bytes, a refusal (the owner answered without data) or no answer in time.
struct Converted
{
    // timedOut is the starting value, so a result nobody filled in reads as no answer.
    enum class Kind { data, refused, timedOut };
    Kind kind = Kind::timedOut;
    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
};

// One connection with an invisible window that receives the converted data in a single property.
// Conversions must therefore run one after another, as a second one would overwrite the first
// one's data.
class Conversation
{
public:
    Conversation(const QByteArray &display, std::chrono::milliseconds perRead, Deadline whole)
        : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
        , m_perRead(perRead)
        , m_whole(whole)
    {
        // xcb_connect returns an object even on failure, and that object still has to be
        // disconnected. The window and atoms stay none then, and usable() reports it.
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // The chunks of an INCR transfer are announced as property changes on this window; without
        // this mask they would go unnoticed.
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_property = atom("QUORVEL_SELECTION_COPY");
        m_incr = atom("INCR");
    }
    ~Conversation() { xcb_disconnect(m_connection); }

    bool usable() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char *name)
    {
        auto reply = own(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray atomName(xcb_atom_t value)
    {
        auto reply = own(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr));
        if (!reply)
            return {};
        return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }

    // This question goes to the server and not to the owner, so a stopped owner does not delay it.
    bool owned(xcb_atom_t selection)
    {
        auto reply = own(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    Converted convert(xcb_atom_t selection, xcb_atom_t target)
    {
        // Clears what an earlier conversion may have left, so that old bytes cannot be taken for
        // this answer.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, selection, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        Converted result;
        bool answered = false;
        bool incremental = false;
        bool finished = false;
        const bool inTime = waitFor([&](xcb_generic_event_t *event) {
            // The top bit marks events sent by another client, as SelectionNotify is: 159 & 0x7f
            // gives 31, the plain event code.
            const quint8 kind = event->response_type & 0x7f;
            if (!answered && kind == XCB_SELECTION_NOTIFY) {
                auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
                // An answer to some other request is passed over and the wait goes on.
                if (notify->requestor != m_window || notify->selection != selection || notify->target != target)
                    return false;
                answered = true;
                if (notify->property == XCB_ATOM_NONE) {
                    result.kind = Converted::Kind::refused;
                    return true;
                }
                // Reading with delete starts an INCR transfer, whose chunks then arrive as new values.
                auto reply = takeProperty();
                if (!reply) {
                    result.kind = Converted::Kind::refused;
                    return true;
                }
                // The property holds no data yet, just the notice that chunks will follow.
                if (reply->type == m_incr) {
                    incremental = true;
                    return false;
                }
                result.type = reply->type;
                result.bytes = bytesOf(reply.get());
                result.kind = Converted::Kind::data;
                return true;
            }
            // The owner's first write to the property also raises this event, but before its
            // SelectionNotify; the flag keeps that one from being read as a chunk.
            if (incremental && kind == XCB_PROPERTY_NOTIFY) {
                auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (change->window != m_window || change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
                    return false;
                auto reply = takeProperty();
                if (!reply)
                    return false;
                result.type = reply->type;
                const QByteArray chunk = bytesOf(reply.get());
                // An empty chunk is the protocol's end mark. Each chunk is deleted as it is read,
                // which tells the owner to write the next.
                if (chunk.isEmpty()) {
                    finished = true;
                    result.kind = Converted::Kind::data;
                    return true;
                }
                result.bytes += chunk;
            }
            return false;
        });
        // Chunks gathered before a timeout are thrown away, so a partial transfer does not pass
        // for the whole value.
        if (!inTime || (incremental && !finished))
            return Converted{};
        return result;
    }

private:
    using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

    // The first 1 deletes the property once it is read in full. The length counts units of four
    // bytes: 0x1fffffff of them are 2147483644 bytes, which still fits an int.
    PropertyReply takeProperty()
    {
        return own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
            nullptr));
    }

    static QByteArray bytesOf(xcb_get_property_reply_t *reply)
    {
        const int length = xcb_get_property_value_length(reply);
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length);
    }

    // Hands every event to `handle` until it says done; each event that handle consumed extends the wait by
    // one read bound (a chunk of a long transfer is progress), never past the whole snapshot's deadline.
    template<typename Handle>
    bool waitFor(Handle handle)
    {
        Deadline deadline = std::min(std::chrono::steady_clock::now() + m_perRead, m_whole);
        while (true) {
            // The queue is emptied before poll(), because xcb may already have read events from
            // the socket while waiting for a reply; poll() would then sleep although an event is
            // there.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool done = handle(event);
                // The event is freed right after the handler, which must copy what it wants to
                // keep.
                std::free(event);
                if (done)
                    return true;
                // With the defaults, an event at 1900 ms moves the deadline to 2000 ms and not to
                // 2200.
                deadline = std::min(std::chrono::steady_clock::now() + m_perRead, m_whole);
            }
            if (xcb_connection_has_error(m_connection))
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return false;
            // The result of poll() is not needed: the loop looks at the queue, the connection and
            // the clock again in any case.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(left.count()));
        }
    }

    xcb_connection_t *m_connection;
    std::chrono::milliseconds m_perRead;
    Deadline m_whole;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
};

// Types that describe the selection instead of holding it, and the text forms the plain text covers.
bool isCopiedAsItself(const QByteArray &name)
{
    // image/png passes, while UTF8_STRING fails for want of a slash and text/plain;charset=utf-8
    // by its prefix, as copySelection has already stored the text under its own name.
    static const QSet<QByteArray> skipped = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE"};
    if (skipped.contains(name) || name.startsWith("text/plain"))
        return false;
    // A password manager's mark keeps clipboard managers from recording the contents when they come back.
    return name.contains('/') || name == "x-kde-passwordManagerHint";
}

// No value means a failed connection or a timeout; an empty list means that nobody owns the
// selection or that the owner gave nothing usable.
std::optional<SelectionItems> copySelection(const QByteArray &display, PasteSelection which, bool textOnly,
                                            std::chrono::milliseconds perRead, std::chrono::milliseconds whole)
{
    // The overall time starts here on the worker, so waiting for a free thread does not use it up,
    // but connecting does.
    Conversation conversation(display, perRead, std::chrono::steady_clock::now() + whole);
    if (!conversation.usable())
        return std::nullopt;
    const xcb_atom_t selection = which == PasteSelection::primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : conversation.atom("CLIPBOARD");
    SelectionItems items;
    if (!conversation.owned(selection))
        return items;

    const xcb_atom_t utf8 = conversation.atom("UTF8_STRING");
    const xcb_atom_t utf8Mime = conversation.atom("text/plain;charset=utf-8");
    const Converted targets = conversation.convert(selection, conversation.atom("TARGETS"));
    if (targets.kind == Converted::Kind::timedOut)
        return std::nullopt;
    QList<xcb_atom_t> offered;
    // An owner that refuses TARGETS or answers with another type is still asked for UTF-8 text.
    // Otherwise the bytes are an array of atoms: 12 bytes hold three.
    if (targets.kind == Converted::Kind::data && targets.type == XCB_ATOM_ATOM) {
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(targets.bytes.constData());
        for (qsizetype i = 0; i < targets.bytes.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
            offered.append(atoms[i]);
    } else {
        offered = {utf8};
    }

    // The text first: it is what the user most likely wants back, and it answers quickly.
    for (xcb_atom_t textType : {utf8, utf8Mime, xcb_atom_t(XCB_ATOM_STRING)}) {
        if (!offered.contains(textType))
            continue;
        const Converted text = conversation.convert(selection, textType);
        if (text.kind == Converted::Kind::timedOut)
            return std::nullopt;
        // A refusal moves on to the next text form; the first one with data ends the loop, so
        // text/plain is added at most once.
        if (text.kind == Converted::Kind::data) {
            // STRING is Latin-1, so the single byte E9 becomes the two bytes C3 A9.
            const QByteArray bytes = textType == XCB_ATOM_STRING ? QString::fromLatin1(text.bytes).toUtf8() : text.bytes;
            items.append({QStringLiteral("text/plain"), bytes});
            break;
        }
    }
    if (textOnly)
        return items;
    for (xcb_atom_t type : offered) {
        const QByteArray name = conversation.atomName(type);
        if (!isCopiedAsItself(name))
            continue;
        const Converted data = conversation.convert(selection, type);
        // Items read so far are dropped too, so that a caller does not take part of a selection
        // for all of it.
        if (data.kind == Converted::Kind::timedOut)
            return std::nullopt;
        if (data.kind == Converted::Kind::data)
            items.append({QString::fromUtf8(name), data.bytes});
    }
    return items;
}

} // namespace

X11SelectionReader::X11SelectionReader(QByteArray display, std::chrono::milliseconds perRead, std::chrono::milliseconds whole)
    : m_display(std::move(display))
    , m_perRead(perRead)
    , m_whole(whole)
{
}

QFuture<std::optional<SelectionItems>> X11SelectionReader::read(PasteSelection selection, bool textOnly)
{
    // The task gets copies of its arguments and does not use this object, so the reader may be
    // destroyed while a read is still running.
    return QtConcurrent::run(copySelection, m_display, selection, textOnly, m_perRead, m_whole);
}

} // namespace quorvel
