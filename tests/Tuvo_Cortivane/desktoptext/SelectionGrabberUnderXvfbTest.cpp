// Grabbing the selection of another program on a real X server (Xvfb): PRIMARY when the front window's
// process owns it, else Ctrl+C through XTEST and the CLIPBOARD, never Ctrl+C into a terminal.
#include "ManualClock.h"

#include "SelectionGrabber.h"
#include "TextInsertionService.h"
#include "accessibility/AccessibilityTrust.h"
#include "accessibility/PasteKeyboard.h"
#include "accessibility/SelectionOwner.h"
#include "accessibility/SelectionReader.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test::selectiongrab {
namespace {

// Compared with the keysym from column 0 of the key map, which ignores Shift, so a press of C
// matches whichever modifiers are held; those are judged from the state alone.
constexpr quint32 letterC = 0x0063;

// Another program with its own connection and thread, so it answers clipboard requests while the
// application reads: one focused window with a class and a process id; it logs the keys it gets and, when
// told, takes the CLIPBOARD with a text.
class CopyingProgram
{
public:
    struct Key
    {
        quint32 keysym;
        quint16 state;
    };

    // The order matters: the class and process id are set before the window is mapped and focused,
    // so whoever finds it as the front window can already read both. The thread starts last, once
    // the atoms it compares against are known.
    CopyingProgram(const QByteArray &instance, const QByteArray &windowClass, quint32 pid)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Key releases are not asked for, so one stroke is logged once. Selection requests and
        // client messages need no mask: they are sent straight to the client that owns or created
        // the window.
        const quint32 events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        // WM_CLASS holds two strings, each ended by a null byte that counts towards the length:
        // "gedit" and "Gedit" make 5 + 1 + 5 + 1 = 12 bytes.
        const QByteArray wmClass = instance + '\0' + windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            quint32(wmClass.size()), wmClass.constData());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(m_connection, m_window);
        sync();
        // The server refuses focus to a window that is not viewable, so this has to follow the map
        // request.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_quit = atom("QUIT_COPYING_PROGRAM");
        m_mark = atom("COPYING_PROGRAM_MARK");
        // Waits until the server has handled the focus request; a grab started right after
        // construction, over another connection, then finds this window in front.
        sync();
        m_thread = std::thread([this] { serve(); });
    }
    // The thread sleeps in xcb_wait_for_event, so the window is sent a message that wakes it and
    // ends its loop. The join comes before the symbols and the connection are released, because
    // the thread uses both until it returns.
    ~CopyingProgram()
    {
        xcb_client_message_event_t quit{};
        quit.response_type = XCB_CLIENT_MESSAGE;
        quit.format = 32;
        quit.window = m_window;
        quit.type = m_quit;
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&quit));
        xcb_flush(m_connection);
        m_thread.join();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    // What a copy does: the text goes on the CLIPBOARD under this window.
    void copy(const QByteArray &text)
    {
        {
            // The text is stored before the selection is claimed: a request can arrive as soon as
            // the claim is handled, and the thread would otherwise answer it with the previous
            // text. The lock is let go before the round trip.
            std::lock_guard lock(m_mutex);
            m_offered = text;
        }
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        sync();
    }

    int marks() const
    {
        std::lock_guard lock(m_mutex);
        return m_marks;
    }
    // Returns a copy, so callers can loop over it while the thread goes on appending.
    QList<Key> keys() const
    {
        std::lock_guard lock(m_mutex);
        return m_keys;
    }
    // Every key `sender` sent so far has reached this window: the server delivers them before this message.
    bool receivedAllFrom(xcb_connection_t *sender)
    {
        // The count is taken before the mark is sent, so an earlier mark cannot satisfy the wait.
        // The thread handles events in order, so keys that arrived ahead of the mark are in the
        // log by the time it is counted. False means the mark did not come within five seconds.
        const int before = marks();
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = m_window;
        mark.type = m_mark;
        xcb_send_event(sender, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mark));
        xcb_flush(sender);
        return test::waitUntil([&] { return marks() > before; }, 5000);
    }
    // Other modifiers held along with Ctrl still count here; a test that wants exactly Ctrl has to
    // check the state itself.
    bool gotCtrlC() const
    {
        for (const Key &key : keys()) {
            if (key.keysym == letterC && (key.state & XCB_MOD_MASK_CONTROL))
                return true;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    // The focus answer is thrown away. The request is made because it has a reply, and the server
    // handles a connection's requests in order: once the reply is here, the earlier ones have been
    // carried out.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Runs on the program's own thread until the quit message arrives, or until the connection
    // fails and the wait returns null.
    void serve()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            // The top bit marks an event that came through SendEvent. A client message is type 33
            // and arrives here as 161; 161 & 0x7f gives 33 again, without which neither the quit
            // message nor the marks would be recognised.
            const quint8 type = event->response_type & 0x7f;
            bool quit = false;
            if (type == XCB_KEY_PRESS) {
                auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
                std::lock_guard lock(m_mutex);
                m_keys.append({xcb_key_symbols_get_keysym(m_symbols, press->detail, 0), press->state});
            } else if (type == XCB_SELECTION_REQUEST) {
                // Called without the lock: answer() takes it itself, and this mutex cannot be
                // locked twice by one thread.
                answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            } else if (type == XCB_CLIENT_MESSAGE) {
                const xcb_atom_t kind = reinterpret_cast<xcb_client_message_event_t *>(event)->type;
                quit = kind == m_quit;
                if (kind == m_mark) {
                    std::lock_guard lock(m_mutex);
                    ++m_marks;
                }
            }
            std::free(event);
            // Leaves only after the event has been freed.
            if (quit)
                return;
        }
    }

    // Follows the selection protocol: the data is written to the requestor's property first and
    // the notification sent after it, because the requestor reads the property once notified. A
    // target that is not offered is answered too, so the requestor need not wait for a timeout.
    void answer(const xcb_selection_request_event_t &request)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        if (request.target == m_targets) {
            const xcb_atom_t targets[] = {m_targets, m_utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32, 2, targets);
        } else if (request.target == m_utf8) {
            std::lock_guard lock(m_mutex);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_utf8, 8,
                                quint32(m_offered.size()), m_offered.constData());
        } else {
            // A notification with no property is how an owner refuses a conversion.
            notify.property = XCB_NONE;
        }
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_quit = 0, m_mark = 0;
    // Guards the keys, the marks and the offered text, which the test's thread and the serving
    // thread share. The atoms need no lock: they are set before the thread starts and do not
    // change afterwards.
    mutable std::mutex m_mutex;
    QList<Key> m_keys;
    int m_marks = 0;
    QByteArray m_offered;
    std::thread m_thread;
};

class SelectionGrabberUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        connection = x11->connection();
        clipboard = QGuiApplication::clipboard();
        // What the user had copied: rich text with its plain form.
        auto *earlier = new QMimeData;
        // Two formats are set so that a test can tell a full restore from one that brings back
        // just the plain text. The clipboard takes ownership of the object.
        earlier->setText(u"earlier words"_s);
        earlier->setHtml(u"<b>earlier words</b>"_s);
        clipboard->setMimeData(earlier);
        // The tests run in one process and share its clipboard, so a PRIMARY selection left by an
        // earlier test would otherwise still be owned here.
        clipboard->clear(QClipboard::Selection);

        trust.trusted = true;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        keyboard = std::make_unique<X11PasteKeyboard>(connection, root);
        owner = std::make_unique<X11SelectionOwner>(connection);
        TextInsertionService::Setup setup;
        setup.clipboard = clipboard;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.reader = std::make_unique<X11SelectionReader>(qgetenv("DISPLAY"));
        // The service owns this instance; the fixture keeps a separate one, which the grabber
        // borrows and the tests ask for the owner of PRIMARY.
        setup.owner = std::make_unique<X11SelectionOwner>(connection);
        insertion = std::make_unique<TextInsertionService>(std::move(setup));
        grabber = std::make_unique<SelectionGrabber>(
            SelectionGrabber::Setup{&trust, keyboard.get(), owner.get(), insertion.get(), clipboard, &clock});
        // Delivers events still pending from the set-up before a test takes its first change
        // count.
        QCoreApplication::processEvents();
    }

    // The outer optional is empty while the grab runs. Once it is set, an empty inner one means
    // the grab ended with nothing, and a filled one holds the text.
    struct Running
    {
        std::shared_ptr<std::optional<std::optional<QString>>> result = std::make_shared<std::optional<std::optional<QString>>>();
        QCoro::Task<> task;
    };
    // Both arguments are taken by value, so the coroutine keeps them alive across its suspension;
    // references to the caller's locals would dangle once start() returns.
    static QCoro::Task<> keep(QCoro::Task<std::optional<QString>> grab, std::shared_ptr<std::optional<std::optional<QString>>> result)
    {
        *result = co_await std::move(grab);
    }
    // A QCoro task runs at once up to its first real suspension, so a grab that has nothing to
    // wait for has already stored its result when this returns.
    Running start()
    {
        Running running;
        running.task = keep(grabber->grabSelectedText(), running.result);
        return running;
    }
    // One poll interval of virtual time, with the clipboard's news delivered first.
    void poll()
    {
        QCoreApplication::processEvents();
        clock.advance(50ms);
    }

    // The grabber and the insertion service hold plain pointers to members declared above them.
    // Members are destroyed in reverse order, so the borrowers go first; keep that order when
    // adding one.
    xcb_connection_t *connection = nullptr;
    QClipboard *clipboard = nullptr;
    InMemoryAccessibilityTrust trust;
    InMemoryPreferences preferences;
    ManualClock clock;
    std::unique_ptr<PasteKeyboard> keyboard;
    std::unique_ptr<SelectionOwner> owner;
    std::unique_ptr<TextInsertionService> insertion;
    std::unique_ptr<SelectionGrabber> grabber;
};

TEST_F(SelectionGrabberUnderXvfbTest, TheFrontProcessesOwnSelectionComesFromPrimaryWithNoKey)
{
    // Another window of this very program is in front, and this program owns PRIMARY.
    CopyingProgram window("editor", "Editor", quint32(getpid()));
    clipboard->setText(u"  picked words\n"_s, QClipboard::Selection);
    // The claim on PRIMARY has to reach the server before the grab asks who owns it.
    ASSERT_TRUE(test::waitUntil([&] { return owner->primaryOwnerPid() == qint32(getpid()); }, 5000));
    const int changes = insertion->changeCount();

    Running running = start();
    // The clock has not been moved, so a result here proves that no poll interval was needed.
    ASSERT_TRUE(running.result->has_value()) << "no waiting for a copy";
    EXPECT_EQ(**running.result, u"  picked words\n"_s);
    ASSERT_TRUE(test::settleEvents());
    // The mark travels over the connection the keyboard uses, so an empty log after it means that
    // no key was sent, not that one is still on its way.
    ASSERT_TRUE(window.receivedAllFrom(connection));
    EXPECT_TRUE(window.keys().isEmpty()) << "no key was sent";
    EXPECT_EQ(insertion->changeCount(), changes);
    EXPECT_EQ(clipboard->text(), u"earlier words"_s);
}

TEST_F(SelectionGrabberUnderXvfbTest, AnotherProcessesSelectionIsCopiedAndTheClipboardComesBack)
{
    CopyingProgram editor("gedit", "Gedit", 4242);
    const int changes = insertion->changeCount();
    Running running = start();
    // This wait passes in real time while the grabber's clock stands still, so a slow machine does
    // not use up its polls.
    ASSERT_TRUE(test::waitUntil([&] { return editor.gotCtrlC(); }, 5000));
    const CopyingProgram::Key c = editor.keys().last();
    // Just these four modifiers are compared; lock states such as Caps Lock may be set without
    // failing the test.
    EXPECT_EQ(c.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4), XCB_MOD_MASK_CONTROL)
        << "exactly Ctrl";

    poll();
    poll();
    editor.copy("  the selected words ");
    ASSERT_TRUE(test::waitUntil([&] { return insertion->changeCount() != changes; }, 5000));
    // The news of the copy is in, but the clock stands at 100 ms after two polls, so the grabber
    // has not looked again yet.
    EXPECT_FALSE(running.result->has_value());
    poll(); // the third poll sees the copy
    ASSERT_TRUE(test::waitUntil([&] { return running.result->has_value(); }, 5000));
    EXPECT_EQ(**running.result, u"  the selected words "_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboard->text(), u"earlier words"_s);
    ASSERT_TRUE(clipboard->mimeData());
    EXPECT_TRUE(clipboard->mimeData()->html().contains(u"<b>earlier words</b>"_s)) << "every earlier type is back";
}

TEST_F(SelectionGrabberUnderXvfbTest, NothingCopiedIn16PollsGivesNothingAndRestoresNothing)
{
    CopyingProgram editor("gedit", "Gedit", 4242);
    const int changes = insertion->changeCount();
    const auto started = clock.monotonic();
    Running running = start();
    ASSERT_TRUE(test::waitUntil([&] { return editor.gotCtrlC(); }, 5000));
    // Fifteen polls bring the clock to 15 × 50 = 750 ms, where the grab must still be waiting; the
    // sixteenth, at 800 ms, ends it.
    for (int i = 0; i < 15; ++i)
        poll();
    EXPECT_FALSE(running.result->has_value());
    poll();
    ASSERT_TRUE(test::waitUntil([&] { return running.result->has_value(); }, 5000));
    EXPECT_FALSE(running.result->value().has_value());
    // The clock moves only in poll(), so this difference counts the polls: 16 × 50 ms.
    EXPECT_EQ(clock.monotonic() - started, 800ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(insertion->changeCount(), changes) << "the clipboard was never written";
    EXPECT_EQ(clipboard->text(), u"earlier words"_s);
}

TEST_F(SelectionGrabberUnderXvfbTest, ATerminalNeverReceivesCtrlC)
{
    CopyingProgram terminal("xterm", "XTerm", 5151);
    Running running = start();
    // PRIMARY was cleared in the set-up, so this first grab has neither a selection to read nor a
    // copy to wait for.
    ASSERT_TRUE(running.result->has_value()) << "nothing to wait for";
    EXPECT_FALSE(running.result->value().has_value());
    // Its own selection still counts.
    clipboard->setText(u"ls -la"_s, QClipboard::Selection);
    // Now PRIMARY has an owner, but it is this test's process, while the front window reports
    // 5151. Grabbing then must neither return that text nor fall back to a key.
    ASSERT_TRUE(test::waitUntil([&] { return owner->primaryOwnerPid().has_value(); }, 5000));
    running = start();
    ASSERT_TRUE(running.result->has_value());
    EXPECT_FALSE(running.result->value().has_value()) << "PRIMARY belongs to another process";
    ASSERT_TRUE(test::settleEvents());
    // One mark at the end covers both grabs.
    ASSERT_TRUE(terminal.receivedAllFrom(connection));
    EXPECT_TRUE(terminal.keys().isEmpty()) << "no key reached the terminal";
}

TEST_F(SelectionGrabberUnderXvfbTest, AClipboardThatCannotBeKeptAsideGetsNoCtrlC)
{
    // A program that owns the clipboard and has stopped: it answers no request. It takes the clipboard
    // once our own claim from the set-up has reached the server.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Nothing reads events from this connection, so requests for the clipboard's contents stay
    // unanswered.
    xcb_connection_t *stopped = xcb_connect(nullptr, nullptr);
    const xcb_window_t window = xcb_generate_id(stopped);
    xcb_create_window(stopped, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(stopped)).data->root, 0, 0,
                      1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t *name = xcb_intern_atom_reply(stopped, xcb_intern_atom(stopped, 0, 9, "CLIPBOARD"), nullptr);
    xcb_set_selection_owner(stopped, window, name->atom, XCB_CURRENT_TIME);
    std::free(name);
    // Makes sure the ownership has changed hands before the grab begins.
    std::free(xcb_get_input_focus_reply(stopped, xcb_get_input_focus(stopped), nullptr));

    CopyingProgram editor("gedit", "Gedit", 4242);
    Running running = start();
    // The clock is not advanced in this test, so the grab has to end without any poll interval
    // passing.
    ASSERT_TRUE(test::waitUntil([&] { return running.result->has_value(); }, 5000));
    EXPECT_FALSE(running.result->value().has_value());
    // Whatever keys were sent have reached the server by now.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    EXPECT_TRUE(editor.keys().isEmpty()) << "no copy over contents that could not be kept";
    xcb_disconnect(stopped);
}

} // namespace
} // namespace quorvel::test::selectiongrab
