// The views' clipboard reads on a real X server (Xvfb) while the program that copied has stopped answering: the
// window's event loop keeps turning, the read gives nothing once its bound passes, and an owner that answers
// late is read.
#include "EventLoopStall.h"
#include "EventWait.h"

#include "MeetingCompanionPanelState.h"
#include "TextEditorSync.h"
#include "TextInsertionService.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Another program owning CLIPBOARD. Until it offers words it answers no request, as a stopped program does;
// once it offers, it answers the requests it is pumped for with TARGETS and UTF-8 text.
class ClipboardOwner
{
public:
    ClipboardOwner()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        sync();
    }
    ~ClipboardOwner() { xcb_disconnect(m_connection); }

    bool ownsClipboard()
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom("CLIPBOARD")), nullptr);
        const bool owns = reply && reply->owner == m_window;
        std::free(reply);
        return owns;
    }

    void offer(const QByteArray &text) { m_offered = text; }

    // Answers what has been asked of it, once it offers something.
    void pump()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && m_offered)
                answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            std::free(event);
        }
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    void answer(const xcb_selection_request_event_t &request)
    {
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        xcb_atom_t property = request.property;
        if (request.target == atom("TARGETS")) {
            const xcb_atom_t offered[] = {atom("TARGETS"), utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
        } else if (request.target == utf8) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                                quint32(m_offered->size()), m_offered->constData());
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::optional<QByteArray> m_offered;
};

// One view's read of the clipboard, started as the view starts it; `text` is what the view ended with (none
// until then).
struct ViewRead
{
    std::shared_ptr<std::optional<QString>> text = std::make_shared<std::optional<QString>>();
    std::shared_ptr<void> keep;
};

QCoro::Task<> keepText(std::shared_ptr<std::optional<QString>> text)
{
    *text = co_await TextInsertionService::clipboardText();
}

struct ViewCase
{
    const char *name;
    // Starts the view's read with the reader it has in the app.
    std::function<ViewRead()> start;
    // What the view ends with when the owner never answers (none: it does nothing).
    std::optional<QString> whenUnanswered;
};

QList<ViewCase> viewCases()
{
    return {
        {"the shared reader", [] {
             ViewRead read;
             read.keep = std::make_shared<QCoro::Task<>>(keepText(read.text));
             return read;
         },
         QString()},
        {"the meeting companion's link row", [] {
             ViewRead read;
             auto state = std::make_shared<MeetingCompanionPanelState>(MeetingCompanionPanelState::Setup{});
             QObject::connect(state.get(), &MeetingCompanionPanelState::linkFieldOffered,
                              [text = read.text](const QString &, const QString &offered) { *text = offered; });
             state->offerLinkField(u"typed"_s);
             read.keep = state;
             return read;
         },
         u"typed"_s},
        {"a note editor's paste", [] {
             ViewRead read;
             auto sync = std::make_shared<TextEditorSync>();
             QObject::connect(sync.get(), &TextEditorSync::pasteReady, [text = read.text](const QString &pasted) { *text = pasted; });
             sync->requestPaste();
             read.keep = sync;
             return read;
         },
         std::nullopt},
    };
}

class ClipboardReadsUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        // The suite runs this program on an X server of its own: without one it fails rather than passing a skip.
        ASSERT_TRUE(x11 && x11->connection()) << "no X display";
    }
};

TEST_F(ClipboardReadsUnderXvfbTest, AnOwnerThatDoesNotAnswerHoldsNoViewAndALateAnswerIsRead)
{
    for (const ViewCase &c : viewCases()) {
        SCOPED_TRACE(c.name);
        ClipboardOwner owner;
        ASSERT_TRUE(owner.ownsClipboard());
        {
            // Should a read wait on this thread, the owner answers after the watchdog's three seconds: the run
            // fails rather than hangs.
            EventLoopStall stall;
            ViewRead read = c.start();
            // The shared reader gives up after its bounds; the views that read through it then end as well.
            ViewRead probe = viewCases().first().start();
            ASSERT_TRUE(waitUntil([&] { return probe.text->has_value(); }, 10000));
            ASSERT_TRUE(waitUntil([&] { return read.text->has_value() || !c.whenUnanswered; }, 10000));
            EXPECT_EQ(*read.text, c.whenUnanswered);
            EXPECT_LT(stall.longestMs(), 250) << "ms without a turn of the event loop";
        }
        // Once it answers, what it copied arrives.
        owner.offer("https://late.example/words");
        ViewRead read = c.start();
        ASSERT_TRUE(waitUntil([&] {
            owner.pump();
            return read.text->has_value();
        }, 10000));
        EXPECT_EQ(**read.text, u"https://late.example/words"_s);
    }
}

} // namespace
} // namespace quorvel::test
