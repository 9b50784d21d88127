// Pasting into another program on a real X server (Xvfb): another client's window is the text field, the
// keys arrive through XTEST, the clipboard is the application's own CLIPBOARD selection.
#include "TestEnvironment.h"
#include "ManualClock.h"
#include "PrivateXServer.h"
#include "XTestKeyboard.h"

#include "AppDictation.h"
#include "capture/island/IslandPickState.h"
#include "accessibility/WindowActivation.h"
#include "TextInsertionService.h"
#include "desktopapps/DesktopAppLookup.h"
#include "accessibility/AccessibilityTrust.h"
#include "accessibility/PasteKeyboard.h"
#include "accessibility/SelectionOwner.h"
#include "accessibility/SelectionReader.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Pastes dictated text into real X windows and checks which keys and words arrive, what becomes of
// the user's clipboard and which outcome is reported. A second X client on its own connection
// plays the target program, while the fixture fills the clipboard and builds the insertion service
// over a hand-driven clock. Most tests start an insertion, pump the other client while the
// application's event loop turns so that both sides can exchange the selection, then advance the
// clock by 400 ms to have the old clipboard returned. The tests share one X server, so held keys,
// root properties and a window manager must not outlast their test.
constexpr quint32 shiftLeft = 0xffe1;
// Compared with the unshifted symbol of a key, so it matches V whether or not Shift is down; the
// Shift itself shows in the key's state.
constexpr quint32 letterV = 0x0076;
constexpr quint32 insertKey = 0xff63;
constexpr quint32 returnKey = 0xff0d;

// Another program: one focused window with a class and a process id, which logs the keys it receives and,
// on Ctrl+V or Ctrl+Shift+V, pastes the CLIPBOARD as UTF-8 text, as a text field would, and on Shift+Insert
// pastes PRIMARY, as xterm does. When it offers contents it answers requests for them; otherwise a request
// to it goes unanswered, as to a stopped program.
class OtherProgram
{
public:
    // One key press as the server reported it. The state holds the modifiers in force just before
    // the press, so the press of Control itself is logged without the Control bit and the V that
    // follows has it.
    struct Key
    {
        quint32 keysym;
        quint16 state;
    };

    // Opens a connection of its own to the display in DISPLAY, so selections and keys really pass
    // through the server between two clients. When it returns, the server has handled the map and
    // focus requests; without a window manager the window then has the keyboard focus, taken from
    // any window created earlier.
    OtherProgram(const QByteArray &instance, const QByteArray &windowClass, quint32 pid)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        // Key presses reach this client because of this mask. Selection requests and notifications
        // are delivered without being selected.
        const quint32 events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        // WM_CLASS is two strings, each ended by a zero byte: "gedit" and "Gedit" make 5 + 1 + 5 +
        // 1 = 12 bytes. The length is passed on explicitly, as the value holds a zero in its
        // middle.
        const QByteArray wmClass = instance + '\0' + windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            quint32(wmClass.size()), wmClass.constData());
        // The process id is whatever number the test chose, not that of a running process. The
        // service is given the same number as its expected target.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(m_connection, m_window);
        // The map has to be done before the focus request, because the server refuses focus to a
        // window that is not viewable.
        xcb_aux_sync();
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_aux_sync();
    }
    ~OtherProgram()
    {
        // Members are destroyed after this body has run, so the keyboard is dropped by hand while
        // the connection it was built on is still open.
        m_keyboard.reset();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    // Creates the atom if the server does not know the name yet, and costs one round trip per
    // call. Gives XCB_ATOM_NONE when the request fails.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_window_t window() const { return m_window; }
    // Waits for a reply to a harmless request. The server handles the requests of one connection
    // in order, so everything this client sent earlier is done by then; it says nothing about
    // requests on the application's connection.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Lets a test find the key's bit in the server's keymap.
    xcb_keycode_t keycode(quint32 keysym) { return m_keyboard->keycode(keysym); }

    // What a window manager does: names this window the active one on the root.
    void announceActive()
    {
        // The property sits on the root and so outlives this window; a test that sets it has to
        // delete it again.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &m_window);
        xcb_aux_sync();
    }

    // Asks again for the window to be shown, as to a window manager that was not yet listening the first time.
    void remap()
    {
        // Does nothing to a window that is already mapped. While a window manager redirects maps,
        // an unmapped window makes the server send it a fresh request.
        xcb_map_window(m_connection, m_window);
        xcb_aux_sync();
    }

    // Renames the window, which a window manager answers by naming it anew in _NET_WM_VISIBLE_NAME.
    void retitle(const QByteArray &title)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            quint32(title.size()), title.constData());
        xcb_aux_sync();
    }
    QByteArray visibleName()
    {
        // The length is counted in units of four bytes, so 256 reads at most 1024 bytes. A
        // property that is not set yet gives an empty name, which a waiting caller treats as not
        // yet answered.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, atom("_NET_WM_VISIBLE_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        const QByteArray name = reply ? QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                                   xcb_get_property_value_length(reply))
                                      : QByteArray();
        std::free(reply);
        return name;
    }

    // A key the user holds (or lets go of).
    void hold(quint32 keysym, bool down)
    {
        // The key goes down on the server's keyboard, not just for this window, so it stays held
        // for later tests until it is released with down set to false.
        m_keyboard->press(keysym, down);
        xcb_aux_sync();
    }

    // Another clipboard writer: takes the CLIPBOARD selection.
    void takeClipboard()
    {
        // The round trip that follows makes the change of owner certain on return. Call
        // syncApplication first when the application has just set its clipboard: its claim travels
        // on another connection and could otherwise be handled later and win the selection back.
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_aux_sync();
    }
    bool ownsClipboard()
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom("CLIPBOARD")), nullptr);
        // Asks the server, so the answer holds whatever the application believes about its own
        // clipboard.
        const bool owns = reply && reply->owner == m_window;
        std::free(reply);
        return owns;
    }

    // Contents it hands out from now on when asked, as the owner of a selection.
    void offer(const QByteArray &text, const QByteArray &html)
    {
        // A null text means that requests get no answer at all, which is also the state before the
        // first call.
        m_offeredText = text;
        m_offeredHtml = html;
    }

    // Handles what has arrived; the application's event loop must turn meanwhile for a paste to answer.
    void pump()
    {
        // Never blocks: the loop ends when no event is waiting. A paste takes several calls, since
        // the key press only sends the request and the words come with a later event, once the
        // application has answered.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events sent by another client. A selection owner answers with such
            // an event, so a SelectionNotify of type 31 arrives as 31 + 128 = 159 and would miss
            // its case without the mask.
            switch (event->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
                // Column 0 is the unshifted symbol, so Ctrl+Shift+V is found as the same letter as
                // Ctrl+V; tests tell the two apart by the state.
                const quint32 keysym = xcb_key_symbols_get_keysym(m_symbols, press->detail, 0);
                keys.append({keysym, press->state});
                const char *selection = nullptr;
                // Shift is not looked at here, so both Ctrl+V and Ctrl+Shift+V ask for CLIPBOARD.
                if (keysym == letterV && (press->state & XCB_MOD_MASK_CONTROL))
                    selection = "CLIPBOARD";
                else if (keysym == insertKey && (press->state & XCB_MOD_MASK_SHIFT))
                    selection = "PRIMARY";
                if (selection) {
                    pastedFrom.append(QString::fromLatin1(selection));
                    // Asks the owner to store the words in this window's PASTED property. The
                    // SelectionNotify handled below reports that it has done so.
                    xcb_convert_selection(m_connection, m_window, atom(selection), atom("UTF8_STRING"), atom("PASTED"),
                                          XCB_CURRENT_TIME);
                }
                // The polling loop does not send buffered requests, so without this the request
                // could stay in the client and the paste would never be answered.
                xcb_flush(m_connection);
                break;
            }
            case XCB_SELECTION_REQUEST:
                answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
                break;
            case XCB_SELECTION_NOTIFY: {
                // Reads and deletes the property in one request, so the next paste cannot pick up
                // old words. The limit is 4096 units of four bytes, 16384 bytes in all. A refused
                // request leaves no property and adds an empty string, so a waiting test goes on
                // and fails on the comparison instead of timing out.
                xcb_get_property_reply_t *reply = xcb_get_property_reply(
                    m_connection, xcb_get_property(m_connection, 1, m_window, atom("PASTED"), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                    nullptr);
                if (reply)
                    pasted.append(QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                                    xcb_get_property_value_length(reply)));
                std::free(reply);
                break;
            }
            default: break;
            }
            std::free(event);
        }
    }

    // These logs grow only while pump runs. A selection is logged in pastedFrom when the key
    // arrives and its text in pasted when the answer does, so for a moment the first can be the
    // longer.
    QList<Key> keys;
    QStringList pasted;
    QStringList pastedFrom;

private:
    // Plays the selection owner's side: store the data in the requestor's property first, then
    // notify. The order matters because the requestor reads the property as soon as the
    // notification reaches it.
    void answer(const xcb_selection_request_event_t &request)
    {
        // Returning without a notification leaves the requestor waiting, unlike a refusal, which
        // answers at once.
        if (m_offeredText.isNull())
            return;
        xcb_atom_t property = request.property;
        if (request.target == atom("TARGETS")) {
            // The reader learns from this list which types it may ask for; the count of 3 in the
            // next call must match it.
            const xcb_atom_t targets[] = {atom("TARGETS"), atom("UTF8_STRING"), atom("text/html")};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 3, targets);
        } else if (request.target == atom("UTF8_STRING") || request.target == atom("text/html")) {
            const QByteArray &bytes = request.target == atom("UTF8_STRING") ? m_offeredText : m_offeredHtml;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                quint32(bytes.size()), bytes.constData());
        } else {
            // A notification that names no property is how an owner refuses a type.
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        // With an empty event mask the server delivers the event to the client that created the
        // requesting window, whatever events that client selected.
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_connection);
    }

    // Null until offer is called, which is what makes this program a silent owner. An empty but
    // non-null text would be answered.
    QByteArray m_offeredText;
    QByteArray m_offeredHtml;
    // Declared before the key symbols and the keyboard, which are both built from it: members are
    // initialised in the order of declaration.
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    std::unique_ptr<XTestKeyboard> m_keyboard = std::make_unique<XTestKeyboard>(m_connection);
};

// Gives each test a clipboard with known contents and the parts for a service. The service holds
// pointers to the clipboard, the preferences and the clock and calls back into pops, so a test
// keeps it as a local that is gone before the fixture.
class TextInsertionUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null on a platform other than xcb, such as the offscreen one that main chooses when
        // there is no display; the tests are then skipped, not failed.
        x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        clipboard = QGuiApplication::clipboard();
        // What the user had copied: rich text with its plain form.
        auto *earlier = new QMimeData;
        // Both forms are set so that a test can tell a full restore from one that brings back just
        // the plain text.
        earlier->setText(u"earlier words"_s);
        earlier->setHtml(u"<b>earlier words</b>"_s);
        // The clipboard takes ownership of the data.
        clipboard->setMimeData(earlier);
    }

    // Builds a service on the application's display. Left empty, the arguments give a keyboard on
    // that display and a trust that says yes; a test replaces the one whose refusal it wants to
    // see.
    std::unique_ptr<TextInsertionService> service(std::unique_ptr<PasteKeyboard> keyboard = {},
                                                  std::unique_ptr<AccessibilityTrust> given = {})
    {
        auto trusted = std::make_unique<InMemoryAccessibilityTrust>();
        trusted->trusted = true;
        std::unique_ptr<AccessibilityTrust> trust = given ? std::move(given) : std::move(trusted);
        xcb_connection_t *connection = x11->connection();
        if (!keyboard)
            keyboard = std::make_unique<X11PasteKeyboard>(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
        TextInsertionService::Setup setup;
        setup.trust = std::move(trust);
        setup.keyboard = std::move(keyboard);
        setup.clipboard = clipboard;
        setup.preferences = &preferences;
        // Nothing that waits on this clock moves by itself, so a test decides exactly when the 400
        // ms before the restore are over.
        setup.clock = &clock;
        // The reader gets the display's name, while the owner works on the application's own
        // connection, the one that holds the clipboard.
        setup.reader = std::make_unique<X11SelectionReader>(qgetenv("DISPLAY"));
        setup.owner = std::make_unique<X11SelectionOwner>(connection);
        // Counts the paste sounds, so a test can check that one was played for a paste and none
        // for words that were only copied.
        setup.playPasted = [this] { ++pops; };
        return std::make_unique<TextInsertionService>(std::move(setup));
    }

    // Starts an insertion and turns both sides until `condition` holds.
    struct Running
    {
        // Shared with the coroutine that fills it in, so the result has a fixed place even when
        // this struct is moved or assigned anew. Empty means that the insertion is still under
        // way.
        std::shared_ptr<std::optional<DictationInsertOutcome>> outcome = std::make_shared<std::optional<DictationInsertOutcome>>();
        QCoro::Task<> task;
    };
    // Takes its arguments by value because it can be suspended long after the caller's expression
    // has ended; references would dangle.
    static QCoro::Task<> keep(QCoro::Task<DictationInsertOutcome> insertion, std::shared_ptr<std::optional<DictationInsertOutcome>> outcome)
    {
        *outcome = co_await std::move(insertion);
    }
    // The task runs at once up to its first real wait. An insertion that ends in a plain copy can
    // therefore have its outcome on return, and several tests check it without turning the loop.
    // The last argument of insert is false here; the picked dictation passes true and its words
    // stay on the clipboard.
    Running start(TextInsertionService &insertion, const QString &text, std::optional<qint32> pid)
    {
        Running running;
        running.task = keep(insertion.insert(text, pid, false), running.outcome);
        return running;
    }
    bool pumpUntil(OtherProgram &other, const std::function<bool()> &condition)
    {
        // Pumps before each look at the condition, so the condition sees what has just arrived.
        // Returns false when the time is up, which callers turn into a failed assertion.
        return test::waitUntil([&] {
            other.pump();
            return condition();
        }, 10000);
    }
    // Gives an empty list when the clipboard has no data to show.
    QStringList formats() const { return clipboard->mimeData() ? clipboard->mimeData()->formats() : QStringList(); }
    // What the application asked of the server (its clipboard ownership among it) has been done.
    void syncApplication() { std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr)); }
    // Every key our XTEST requests sent has reached the other program's queue.
    void settle(OtherProgram &other)
    {
        // The order counts. The keys are sent on the application's connection, so that one is
        // synchronised first; the other client's round trip then brings in every event queued for
        // it, and pump logs them. Only after this does an empty key log prove that no key was
        // sent.
        syncApplication();
        other.xcb_aux_sync();
        other.pump();
    }

    QNativeInterface::QX11Application *x11 = nullptr;
    QClipboard *clipboard = nullptr;
    InMemoryPreferences preferences;
    ManualClock clock;
    int pops = 0;
};

TEST_F(TextInsertionUnderXvfbTest, AnotherWindowReceivesThePasteAndTheUsersClipboardReturns)
{
    OtherProgram editor("gedit", "Gedit", 4242);
    auto insertion = service();
    Running running = start(*insertion, u"Hello from dictation"_s, 4242);
    ASSERT_TRUE(pumpUntil(editor, [&] { return !editor.pasted.isEmpty(); }));
    EXPECT_EQ(editor.pasted, QStringList{u"Hello from dictation"_s});
    ASSERT_FALSE(editor.keys.isEmpty());
    // The last press is the V; the modifier's own press may be logged before it.
    const OtherProgram::Key v = editor.keys.last();
    EXPECT_EQ(v.keysym, letterV);
    EXPECT_EQ(v.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_CONTROL) << "Ctrl+V into an editor";
    EXPECT_EQ(pops, 1);
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(u"x-kde-passwordManagerHint"_s)) << "clipboard managers skip it";
    EXPECT_EQ(clipboard->mimeData()->data(u"x-kde-passwordManagerHint"_s), "secret");

    // Stops 1 ms short of the restore: at 399 ms the dictated words must still be there for a slow
    // program to paste, and at 399 + 1 = 400 ms the earlier contents come back.
    clock.advance(399ms);
    EXPECT_EQ(clipboard->text(), u"Hello from dictation"_s);
    clock.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::paste());
    EXPECT_EQ(clipboard->text(), u"earlier words"_s);
    // The rich form has to come back as well, and the mark for clipboard managers must go with the
    // dictated words.
    EXPECT_TRUE(formats().contains(u"text/html"_s)) << formats().join(u", "_s).toStdString();
    EXPECT_TRUE(clipboard->mimeData()->html().contains(u"<b>earlier words</b>"_s));
    EXPECT_FALSE(formats().contains(u"x-kde-passwordManagerHint"_s));
}

TEST_F(TextInsertionUnderXvfbTest, EachTerminalGetsOneLineWithItsOwnKeysAndSeveralLinesNoKeyAtAll)
{
    // Kept as 16-bit values to match the type of a key's state.
    const quint16 ctrl = XCB_MOD_MASK_CONTROL;
    const quint16 shift = XCB_MOD_MASK_SHIFT;
    const struct
    {
        // A row says who the terminal claims to be, which key and modifiers it must see, which
        // selection it must paste from and which chord the service should name for it.
        const char *instance;
        const char *windowClass;
        quint32 keysym;
        quint16 modifiers;
        const char *selection;
        PasteChord chord;
    } cases[] = {
        {"xterm", "XTerm", insertKey, shift, "PRIMARY", PasteChord::shiftInsert},
        {"urxvt", "URxvt", insertKey, shift, "PRIMARY", PasteChord::shiftInsert},
        {"st-256color", "st-256color", insertKey, shift, "PRIMARY", PasteChord::shiftInsert},
        {"gnome-terminal-server", "Gnome-terminal", letterV, quint16(ctrl | shift), "CLIPBOARD", PasteChord::ctrlShiftV},
        {"kitty", "kitty", letterV, quint16(ctrl | shift), "CLIPBOARD", PasteChord::ctrlShiftV},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowClass);
        // Shift+Insert pastes from PRIMARY, so the service has to borrow that selection too. Known
        // contents show whether it gives them back.
        clipboard->setText(u"earlier selection"_s, QClipboard::Selection);
        OtherProgram terminal(c.instance, c.windowClass, 5151);
        // A fresh service per terminal, so no chord or pending restore carries over from the one
        // before.
        auto insertion = service();
        Running running = start(*insertion, u"ls -la\n"_s, 5151);
        ASSERT_TRUE(pumpUntil(terminal, [&] { return !terminal.pasted.isEmpty(); }));
        EXPECT_EQ(terminal.pasted, QStringList{u"ls -la"_s}) << "never the line end";
        EXPECT_EQ(terminal.pastedFrom, QStringList{QString::fromLatin1(c.selection)});
        for (const auto &key : terminal.keys)
            EXPECT_NE(key.keysym, returnKey);
        // Safe to take: a paste has arrived, and a paste is asked for only after its key was
        // logged.
        const OtherProgram::Key last = terminal.keys.last();
        EXPECT_EQ(last.keysym, c.keysym);
        EXPECT_EQ(last.state & (ctrl | shift), c.modifiers);
        // Ends the wait before the restore, after which both selections are compared with what the
        // user had.
        clock.advance(400ms);
        ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
        EXPECT_EQ(**running.outcome, DictationInsertOutcome::paste());
        EXPECT_EQ(clipboard->text(), u"earlier words"_s);
        EXPECT_EQ(clipboard->text(QClipboard::Selection), u"earlier selection"_s) << "PRIMARY given back";

        // Several lines: no key reaches the terminal, the words wait where its keys find them.
        terminal.keys.clear();
        running = start(*insertion, u"echo first line\nsecond line\n"_s, 5151);
        // No waiting here: the decision to only copy falls before the insertion first suspends.
        ASSERT_TRUE(running.outcome->has_value());
        EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::severalLines));
        // Without this the key log could be empty merely because the keys were still on their way.
        settle(terminal);
        EXPECT_TRUE(terminal.keys.isEmpty());
        // The final line end is dropped and the one between the lines stays, so pasting by hand
        // does not start the last command.
        EXPECT_EQ(clipboard->text(), u"echo first line\nsecond line"_s);
        // These terminals paste from PRIMARY, so the words have to wait there as well as on the
        // clipboard.
        if (c.chord == PasteChord::shiftInsert)
            EXPECT_EQ(clipboard->text(QClipboard::Selection), u"echo first line\nsecond line"_s);
        EXPECT_EQ(insertion->copiedPasteChord(), c.chord);
        // The copied lines were left in place on purpose, so the earlier words are put back for
        // the next terminal's check of the restore.
        clipboard->setText(u"earlier words"_s);
    }

    // A terminal whose keys are not known gets none; an editor gets every line.
    {
        OtherProgram terminal("foot", "foot", 5151);
        auto insertion = service();
        Running running = start(*insertion, u"ls"_s, 5151);
        ASSERT_TRUE(running.outcome->has_value());
        // Even a single line is held back here, since the wrong keys could type something else
        // into the terminal.
        EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::unknownTerminal));
        settle(terminal);
        EXPECT_TRUE(terminal.keys.isEmpty());
        EXPECT_EQ(clipboard->text(), u"ls"_s);
        EXPECT_EQ(insertion->copiedPasteChord(), std::nullopt);
        // Several lines held back from it: still no keys to name.
        running = start(*insertion, u"ls\npwd"_s, 5151);
        ASSERT_TRUE(running.outcome->has_value());
        // The number of lines is reported before the unknown keys when both apply.
        EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::severalLines));
        EXPECT_EQ(insertion->copiedPasteChord(), std::nullopt);
    }
    OtherProgram editor("gedit", "Gedit", 4242);
    auto insertion = service();
    Running running = start(*insertion, u"first line\nsecond line\n"_s, 4242);
    ASSERT_TRUE(pumpUntil(editor, [&] { return !editor.pasted.isEmpty(); }));
    // An editor gets the text unchanged, with its final line end, where a terminal would have got
    // no key.
    EXPECT_EQ(editor.pasted, QStringList{u"first line\nsecond line\n"_s});
    EXPECT_EQ(insertion->copiedPasteChord(), PasteChord::ctrlV);
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
}

// The window of a real program by its WM_CLASS class, once it is mapped; 0 before.
xcb_window_t windowOfClass(xcb_connection_t *connection, const QByteArray &windowClass)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Walks the window tree level by level from the root, because a window manager may have put a
    // program's window inside a frame of its own.
    QList<xcb_window_t> pending{root};
    while (!pending.isEmpty()) {
        const xcb_window_t window = pending.takeFirst();
        xcb_get_property_reply_t *wmClass = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        const QByteArray value = wmClass ? QByteArray(static_cast<const char *>(xcb_get_property_value(wmClass)),
                                                      xcb_get_property_value_length(wmClass))
                                         : QByteArray();
        std::free(wmClass);
        // The property "xterm", zero, "XTerm", zero splits into three parts with the class at
        // index 1. A window without the property gives an empty value there, so it does not match.
        if (value.split('\0').value(1) == windowClass)
            return window;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // A window can vanish between being listed and being asked; it is passed over and the
        // search goes on.
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // Unmapped children are listed too, so a window found here may not yet be able to take the
        // focus.
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            pending.append(children[i]);
        std::free(tree);
    }
    return 0;
}

TEST_F(TextInsertionUnderXvfbTest, ARealXtermGetsOneLineWithoutItsLineEndAndItsPrimaryBack)
{
    const QString program = QStandardPaths::findExecutable(u"xterm"_s);
    if (program.isEmpty())
        GTEST_SKIP() << "xterm is not installed";
    QTemporaryDir folder;
    const QString typed = folder.filePath(u"typed"_s);
    // What reaches the terminal's program, byte for byte: no line discipline, no echo.
    QProcess xterm;
    // The argument after the script becomes $0, which is how the file's path reaches dd without
    // being quoted into the script. Raw mode passes a line end on unchanged, and a block size of 1
    // writes each byte as it arrives.
    xterm.start(program, {u"-e"_s, u"sh"_s, u"-c"_s, u"stty raw -echo; exec dd bs=1 of=\"$0\" 2>/dev/null"_s, typed});
    ASSERT_TRUE(xterm.waitForStarted(10000));
    xcb_connection_t *connection = x11->connection();
    xcb_window_t window = 0;
    // Stopped on every way out, so a failed step leaves no terminal behind.
    const auto stopTerminal = qScopeGuard([&xterm] {
        xterm.kill();
        xterm.waitForFinished(10000);
    });
    // The shell opens the file for dd only after stty has run, so its existence shows that the
    // terminal is already in raw mode. The window's id is stored on the way for the focus check.
    ASSERT_TRUE(test::waitUntil([&] { return (window = windowOfClass(connection, "XTerm")) != 0 && QFileInfo::exists(typed); }, 15000))
        << "xterm did not come up";
    // Its class is set before it maps, and focus given to an unmapped window is refused: on a loaded machine
    // the keys then went nowhere. Focus it once it is viewable, and until the server says it has the focus.
    const auto focused = [&] {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            return false;
        // Asked again at each look, then checked against the server's answer, so one lost request
        // does not matter.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool holds = focus && focus->focus == window;
        std::free(focus);
        return holds;
    };
    ASSERT_TRUE(test::waitUntil(focused, 15000)) << "xterm never took the keyboard focus";
    // Reads the whole file anew at each call and gives nothing while it cannot be opened.
    const auto bytes = [&] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    clipboard->setText(u"earlier selection"_s, QClipboard::Selection);
    auto insertion = service();
    // Without a process id the service has no target to compare with the window in front; xterm
    // carries its real id, which the test does not look up.
    Running running = start(*insertion, u"ls -la\n"_s, std::nullopt);
    // The line end would show up as a seventh byte after the six of "ls -la".
    ASSERT_TRUE(test::waitUntil([&] { return bytes() == "ls -la"; }, 10000)) << bytes().toStdString();
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::paste());
    EXPECT_EQ(clipboard->text(QClipboard::Selection), u"earlier selection"_s);

    running = start(*insertion, u"echo first line\nrm -rf second"_s, std::nullopt);
    ASSERT_TRUE(running.outcome->has_value());
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::severalLines));
    EXPECT_EQ(clipboard->text(), u"echo first line\nrm -rf second"_s);
    // A last paste of one more line shows that nothing else arrived in between.
    running = start(*insertion, u"pwd"_s, std::nullopt);
    // Six bytes came from the first paste, so more than six means that something new has arrived.
    // With "pwd" directly after them the file holds 6 + 3 = 9 bytes; a byte leaked from the two
    // held-back lines would stand between.
    ASSERT_TRUE(test::waitUntil([&] { return bytes().size() > 6; }, 10000));
    EXPECT_EQ(bytes(), "ls -lapwd");
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
}

TEST_F(TextInsertionUnderXvfbTest, AHeldShiftNeverReachesAnEditor)
{
    OtherProgram editor("gedit", "Gedit", 4242);
    // Pressed before the service exists, as by a user who still holds the key when the dictation
    // ends.
    editor.hold(shiftLeft, true);
    auto insertion = service();
    Running running = start(*insertion, u"no shouting"_s, 4242);
    ASSERT_TRUE(pumpUntil(editor, [&] { return !editor.pasted.isEmpty(); }));
    // Starts as zeros, so the checks below fail if no V was logged at all.
    OtherProgram::Key v{};
    for (const auto &key : editor.keys) {
        if (key.keysym == letterV || key.keysym == 0x0056)
            v = key;
    }
    EXPECT_EQ(v.keysym, letterV);
    EXPECT_EQ(v.state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_CONTROL) << "the held Shift was lifted";
    // And pressed again for the user.
    xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(x11->connection(), xcb_query_keymap(x11->connection()), nullptr);
    const xcb_keycode_t shift = editor.keycode(shiftLeft);
    // The keymap has one bit per keycode, eight to a byte: keycode 50 is bit 2 of byte 6, since 50
    // / 8 = 6 with 2 left over. The map is asked for on the connection that sent the keys, so they
    // are all done by the time of the answer.
    EXPECT_TRUE(keymap && (keymap->keys[shift / 8] & (1 << (shift % 8))));
    std::free(keymap);
    // The key is held on the shared server, so it has to be let go before other tests run.
    editor.hold(shiftLeft, false);
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
}

TEST_F(TextInsertionUnderXvfbTest, AnotherProgramsClipboardIsKeptAsideAndComesBack)
{
    OtherProgram owner("firefox", "firefox", 999);
    owner.offer("their words", "<i>their words</i>");
    // The fixture's own claim on the clipboard must be done first, or it could take the selection
    // back from the owner below.
    syncApplication();
    owner.takeClipboard();
    ASSERT_TRUE(owner.ownsClipboard());
    OtherProgram editor("gedit", "Gedit", 4242);
    auto insertion = service();
    Running running = start(*insertion, u"dictated"_s, 4242);
    // Both programs are pumped: the service reads the owner's contents before it replaces them,
    // and the editor can paste only after that.
    ASSERT_TRUE(test::waitUntil([&] {
        owner.pump();
        editor.pump();
        return !editor.pasted.isEmpty();
    }, 10000));
    EXPECT_EQ(editor.pasted, QStringList{u"dictated"_s});
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::paste());
    // The owner is no longer pumped during the last wait, so these words come from the copy that
    // was kept aside, not from asking it again.
    EXPECT_EQ(clipboard->text(), u"their words"_s);
    EXPECT_TRUE(clipboard->mimeData()->html().contains(u"<i>their words</i>"_s)) << formats().join(u", "_s).toStdString();
}

TEST_F(TextInsertionUnderXvfbTest, TheReaderTakesTheTextFirstAndALargeTypeInIncrementalChunks)
{
    // Larger than one request can carry: the owner (this application's Qt) sends it in INCR chunks.
    QByteArray large(20 * 1024 * 1024, '\0');
    // The values run 0, 7, 14 and so on and repeat every 251 bytes, so a chunk that is lost or
    // doubled shifts what follows unless its size is a multiple of 251.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 251);
    auto *data = new QMimeData;
    data->setText(u"words with it"_s);
    data->setData(u"application/x-test-blob"_s, large);
    clipboard->setMimeData(data);
    syncApplication();

    X11SelectionReader reader(qgetenv("DISPLAY"));
    // True asks for the text alone: one item comes back although the large type is on offer too.
    QFuture<std::optional<SelectionItems>> textOnly = reader.read(PasteSelection::clipboard, true);
    // The owner being read is this same application, so its event loop has to turn for an answer.
    // Blocking on the future here would keep the owner from ever replying.
    ASSERT_TRUE(test::waitUntil([&] { return textOnly.isFinished(); }, 10000));
    ASSERT_TRUE(textOnly.result().has_value());
    EXPECT_EQ(*textOnly.result(), (SelectionItems{{u"text/plain"_s, "words with it"}}));

    QFuture<std::optional<SelectionItems>> all = reader.read(PasteSelection::clipboard, false);
    ASSERT_TRUE(test::waitUntil([&] { return all.isFinished(); }, 20000));
    ASSERT_TRUE(all.result().has_value());
    const SelectionItems items = *all.result();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), (QPair<QString, QByteArray>{u"text/plain"_s, "words with it"})) << "the text first";
    QByteArray blob;
    // Qt may offer further types beside the two set above, so the large one is looked up by name
    // and not by position.
    for (const auto &[type, bytes] : items) {
        if (type == u"application/x-test-blob"_s)
            blob = bytes;
    }
    EXPECT_EQ(blob.size(), large.size());
    // Compared as a plain truth value, so a mismatch does not print both arrays of 20 MB.
    EXPECT_TRUE(blob == large);
}

TEST_F(TextInsertionUnderXvfbTest, AClipboardOwnerThatNeverAnswersNeitherStopsTheWindowNorGetsTyped)
{
    // Never offers contents and is never pumped, so requests to it stay unanswered.
    OtherProgram stopped("gimp", "Gimp", 777);
    syncApplication();
    stopped.takeClipboard();
    ASSERT_TRUE(stopped.ownsClipboard());
    OtherProgram editor("gedit", "Gedit", 4242);
    auto insertion = service();

    // The longest time the event loop did not turn.
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // Each tick measures the time since the one before and keeps the largest. A stretch in which
    // the loop stands still shows up as one long gap at the next tick.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    // Must run before the first tick, since restarting a timer that was never started is
    // undefined. It also runs before the insertion starts, so time spent inside that first call
    // counts as well.
    sinceTurn.start();
    ticker.start();
    Running running = start(*insertion, u"words to keep"_s, 4242);
    ASSERT_TRUE(pumpUntil(editor, [&] { return running.outcome->has_value(); }));
    ticker.stop();
    // What cannot be read cannot be given back, so the service leaves the words as a copy instead
    // of pasting over contents it would lose.
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::clipboardUnavailable));
    // A read on the UI thread would hold it for the reader's 300 ms bound; the loop turns every millisecond or
    // so on a quiet machine, so this ceiling is far above any wait for a core.
    EXPECT_LT(longest, 250) << "ms without a turn of the event loop (a ceiling under the 300 ms a blocking read takes; "
                               "about 1 ms on a quiet machine)";
    RecordProperty("longestStallMs", int(longest));
    std::printf("longest stall of the event loop: %lld ms\n", static_cast<long long>(longest));
    // Gives a key that should not exist the time to arrive before the log is checked.
    settle(editor);
    EXPECT_TRUE(editor.keys.isEmpty());
    EXPECT_EQ(clipboard->text(), u"words to keep"_s);
}

TEST_F(TextInsertionUnderXvfbTest, AWriterWithinTheWaitKeepsItsContents)
{
    OtherProgram editor("gedit", "Gedit", 4242);
    auto insertion = service();
    Running running = start(*insertion, u"dictated"_s, 4242);
    ASSERT_TRUE(pumpUntil(editor, [&] { return !editor.pasted.isEmpty(); }));
    // Taken after the paste, so the service's own change of the clipboard is already counted and
    // the next change is the other writer's.
    const int count = insertion->changeCount();
    editor.takeClipboard();
    // The application has to notice the new owner before the clock moves; otherwise the restore
    // could fall due while it still believes the clipboard is its own.
    ASSERT_TRUE(test::waitUntil([&] { return insertion->changeCount() != count; }, 5000));
    clock.advance(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
    // The words did reach the editor, so the outcome is a paste even though the restore is left
    // out.
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::paste());
    EXPECT_TRUE(editor.ownsClipboard()) << "nothing was restored over the other writer";
}

TEST_F(TextInsertionUnderXvfbTest, WithoutXTestTheWordsStayOnTheClipboard)
{
    // A second server, started without the extension that the keys need; the clipboard stays on
    // the application's display.
    PrivateXServer plain({u"-extension"_s, u"XTEST"_s});
    if (!plain.problem().isEmpty())
        GTEST_FAIL() << "a private X server without XTEST would not start: " << plain.problem().toStdString();
    // The server may still be settling in when it names its display: connect once it answers.
    xcb_connection_t *connection = nullptr;
    // A failed attempt still returns a connection object that must be closed, and it does not
    // recover by itself, so each look closes the old one and connects afresh.
    const bool connected = test::waitUntil([&] {
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(plain.display().constData(), nullptr);
        return xcb_connection_has_error(connection) == 0;
    }, 10000);
    ASSERT_TRUE(connected) << plain.display().constData();
    EXPECT_FALSE(XTestAccessibilityTrust(plain.display()).isProcessTrusted());
    // The service's trust is the fixture's, which says yes, so the refusal checked below comes
    // from the keyboard on this server.
    auto insertion = service(std::make_unique<X11PasteKeyboard>(
        connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root));
    Running running = start(*insertion, u"kept words"_s, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return running.outcome->has_value(); }, 5000));
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility));
    // Well past the 400 ms of an ordinary restore, and the events are processed so that a restore
    // wrongly set up would have run.
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipboard->text(), u"kept words"_s) << "not restored over the words nobody pasted";
    EXPECT_EQ(pops, 0);
    // The service owns the keyboard built on this connection, so it goes before the connection is
    // closed.
    insertion.reset();
    xcb_disconnect(connection);
}

// Typing into other programs is promised on an X display only where it takes synthetic keys: asked of the display.
TEST_F(TextInsertionUnderXvfbTest, OnlyADisplayWithXTestTypesIntoOtherPrograms)
{
    PrivateXServer plain({u"-extension"_s, u"XTEST"_s});
    if (!plain.problem().isEmpty())
        GTEST_FAIL() << "a private X server without XTEST would not start: " << plain.problem().toStdString();
    // A probe is opened and closed at each look; nothing keeps a connection to the private server
    // afterwards.
    ASSERT_TRUE(test::waitUntil([&] {
        xcb_connection_t *probe = xcb_connect(plain.display().constData(), nullptr);
        const bool answers = xcb_connection_has_error(probe) == 0;
        xcb_disconnect(probe);
        return answers;
    }, 10000)) << plain.display().constData();
    const struct
    {
        // Just the label shown when a case fails; the server is chosen by the name beside it.
        const char *display;
        QByteArray name;
        bool types;
    } cases[] = {{"with XTEST", qgetenv("DISPLAY"), true}, {"without XTEST", plain.display(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display);
        // The keyboard is the default one in both cases, so a difference in the answer can only
        // come from the trust.
        auto insertion = service({}, std::make_unique<XTestAccessibilityTrust>(c.name));
        EXPECT_EQ(insertion->typesIntoOtherPrograms(), c.types);
        EXPECT_EQ(insertion->typesIntoOtherPrograms(), c.types) << "asked again";
    }
}

TEST_F(TextInsertionUnderXvfbTest, CopyOnlyPlansLeavePlainTextAndPromptOnce)
{
    preferences.setString(u"dictation.insertionMode"_s, u"clipboardOnly"_s);
    auto insertion = service();
    int prompts = 0;
    // Counts the requests to show the accessibility setup, up to the end of the test.
    QObject::connect(insertion.get(), &TextInsertionService::accessibilitySetupRequested, [&] { ++prompts; });
    Running running = start(*insertion, u"by preference"_s, 1);
    ASSERT_TRUE(running.outcome->has_value());
    // The preference decides, although no window of process 1 exists here that could have taken a
    // paste.
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::byPreference));
    EXPECT_EQ(clipboard->text(), u"by preference"_s);
    // Words that are meant to stay for the user are not marked to be skipped by clipboard
    // managers.
    EXPECT_FALSE(formats().contains(u"x-kde-passwordManagerHint"_s));
    EXPECT_EQ(prompts, 0);

    // A target that is no longer in front.
    preferences.remove(u"dictation.insertionMode"_s);
    OtherProgram editor("gedit", "Gedit", 4242);
    // Process 777 was in front when the dictation began, so to speak, while the window now in
    // front belongs to 4242; the words are copied and not pasted into the wrong program.
    running = start(*insertion, u"moved"_s, 777);
    ASSERT_TRUE(running.outcome->has_value());
    EXPECT_EQ(**running.outcome, DictationInsertOutcome::copyOnly(DictationFallbackReason::appChanged));
    EXPECT_TRUE(editor.keys.isEmpty());

    // Asked twice, prompted once. Opening the settings is the user's own wish and prompts again,
    // which brings the count to 2.
    insertion->promptForAccessibility(false);
    insertion->promptForAccessibility(false);
    EXPECT_EQ(prompts, 1);
    insertion->openAccessibilitySettings();
    EXPECT_EQ(prompts, 2);
}

TEST_F(TextInsertionUnderXvfbTest, TheTargetIsTheActiveWindowElseTheFocusWithItsInstalledProgram)
{
    xcb_connection_t *connection = x11->connection();
    X11PasteKeyboard keyboard(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    InMemoryDesktopAppLookup apps;
    // Found by the window's class, not by its instance name or process id.
    apps.add(u"Gedit"_s, DesktopApp{u"org.gnome.gedit"_s, u"Text Editor"_s, u"/icons/gedit.png"_s});

    OtherProgram editor("gedit", "Gedit", 4242);
    EXPECT_EQ(frontmostTargetApp(keyboard, apps),
              (DictationCoordinator::TargetApp{4242, u"Gedit"_s, u"Text Editor"_s, u"/icons/gedit.png"_s}))
        << "no window manager: the input focus";

    // A window manager's active window wins over the focus; an unknown class names itself.
    OtherProgram terminal("xterm", "XTerm", 5151);
    editor.announceActive();
    EXPECT_EQ(frontmostTargetApp(keyboard, apps)->pid, 4242);
    terminal.announceActive();
    // With no installed program for the class, the class stands in for the name and there is no
    // icon.
    EXPECT_EQ(frontmostTargetApp(keyboard, apps),
              (DictationCoordinator::TargetApp{5151, u"XTerm"_s, u"XTerm"_s, {}}));
    // The other tests run without a window manager.
    xcb_delete_property(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root,
                        terminal.atom("_NET_ACTIVE_WINDOW"));
    // A deletion has no reply to wait for, so it is sent off by hand.
    xcb_flush(connection);
}


// A picked recent dictation under a real window manager: our own window took the focus, so the program
// that was in front is activated again through the window manager (found by its _NET_WM_PID) and, once it
// is active, receives the paste.
TEST_F(TextInsertionUnderXvfbTest, APickedDictationActivatesTheTargetUnderOpenboxAndIsPastedThere)
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty home keeps the user's own window manager settings out of the test; both variables
    // are set because the second overrides the place the first implies.
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path());
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {});
    ASSERT_TRUE(manager.waitForStarted(10000));
    // Ended however the test ends: the other tests run without a window manager.
    const std::shared_ptr<void> stopManager(nullptr, [&](void *) {
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill();
        manager.waitForFinished(5000);
        // The properties can outlive the window manager, and a left-over active window would be
        // taken for the one in front in later tests.
        for (const char *name : {"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
            if (atom)
                xcb_delete_property(connection, root, atom->atom);
            std::free(atom);
        }
        xcb_flush(connection);
    });
    const auto rootWindowProperty = [&](const char *name) -> quint32 {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        // Four bytes are the least that can hold one window id, so a missing or empty property
        // gives 0.
        const quint32 value = reply && xcb_get_property_value_length(reply) >= 4 ? *static_cast<const quint32 *>(xcb_get_property_value(reply)) : 0;
        std::free(reply);
        return value;
    };
    // The window manager sets this property as it takes over the screen, so a value other than 0
    // shows that one is running.
    ASSERT_TRUE(test::waitUntil([&] { return rootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0; }, 10000))
        << manager.readAll().toStdString();
    // The window manager works through its events in order and lags behind them under load: a request of ours
    // is done once it has also answered a later rename of that window.
    int renames = 0;
    const auto managerCaughtUp = [&](OtherProgram &window) {
        // Each title carries a new number, such as "caught up 1", so an answer to an earlier
        // rename is not mistaken for this one. Only the start is compared because the window
        // manager may add to a name it shows.
        const QByteArray title = "caught up " + QByteArray::number(++renames);
        window.retitle(title);
        return test::waitUntil([&] { return window.visibleName().startsWith(title); }, 10000);
    };

    {
        OtherProgram editor("gedit", "Gedit", 4242);
        OtherProgram ours("tuvo", "Tuvo", 5151);
        X11WindowActivation activation(connection, root);
        X11PasteKeyboard keyboard(connection, root);
        // Openbox names itself before it listens for windows: a window shown meanwhile is asked for again.
        const auto managed = [&](xcb_window_t window) {
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 16, "_NET_CLIENT_LIST"), nullptr);
            const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(atom);
            xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, id, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            const auto *windows = reply ? static_cast<const xcb_window_t *>(xcb_get_property_value(reply)) : nullptr;
            // The length is in bytes and an id takes four: 8 bytes are two windows. Without a
            // reply the range is empty and the window counts as not listed.
            const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
            const bool listed = std::find(windows, windows + count, window) != windows + count;
            std::free(reply);
            return listed;
        };
        int looks = 0;
        ASSERT_TRUE(test::waitUntil([&] {
            const bool both = managed(editor.window()) && managed(ours.window());
            // Asks again on every 50th failed look, which leaves the window manager time to take
            // up the first request.
            if (!both && ++looks % 50 == 0) {
                if (!managed(editor.window()))
                    editor.remap();
                if (!managed(ours.window()))
                    ours.remap();
            }
            return both;
        }, 10000)) << manager.readAll().toStdString();
        // Openbox manages both; the second in front stands for our own window holding the focus.
        ASSERT_TRUE(test::waitUntil([&] { return activation.activateProcess(5151); }, 10000))
            << "clients: " << rootWindowProperty("_NET_CLIENT_LIST") << " " << manager.readAll().toStdString();
        // Both were focused as they appeared; what is left of that, and the request, is done before the pick.
        ASSERT_TRUE(managerCaughtUp(ours)) << manager.readAll().toStdString();
        // The active window on the root and the input focus change at different moments, so both
        // must name our window before the pick starts.
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<FrontWindow> front = keyboard.frontWindow();
            xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            const bool onOurs = focus && focus->focus == ours.window();
            std::free(focus);
            return front && front->pid == 5151 && onOurs;
        }, 10000));

        auto insertion = service();
        std::shared_ptr<std::optional<DictationInsertOutcome>> outcome = std::make_shared<std::optional<DictationInsertOutcome>>();
        // Joins the pick to the real service and the real window activation. The own window is
        // said to have the focus, so the pick has to bring the target forward first, and insert is
        // passed true so that the words stay on the clipboard afterwards.
        IslandPickState pick(IslandPickState::Setup{
            .clock = &clock,
            .insert = [&](QString text, std::optional<qint32> pid) { return insertion->insert(std::move(text), pid, true); },
            .ownWindowHasFocus = [] { return true; },
            .activate = [&](qint32 pid) { return activation.activateProcess(pid); },
            .holdsKeyboard = [&](qint32 pid) { return activation.holdsKeyboard(pid); },
            .finished = {},
        });
        pick.pick(QUuid::createUuid(), u"Picked from the bubble"_s, 4242);
        // The window manager acts on the request; the paste waits until the target has the keyboard.
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<FrontWindow> front = keyboard.frontWindow();
            return front && front->pid == 4242;
        }, 10000));
        // What the paste waits for: the window manager hands the keyboard focus to the target. The pick
        // sees it at its next look, well before its ceiling.
        ASSERT_TRUE(test::waitUntil([&] {
            xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            const bool onEditor = focus && focus->focus == editor.window();
            std::free(focus);
            return onEditor;
        }, 10000));
        // The window manager's active window follows the focus in its own time: the pick's condition is both.
        ASSERT_TRUE(test::waitUntil([&] { return activation.holdsKeyboard(4242); }, 10000));
        EXPECT_FALSE(activation.holdsKeyboard(5151));
        // The pick looks at the focus on the hand-driven clock, so it notices the change only when
        // the clock moves on by one interval.
        clock.advance(IslandPickState::focusLook);
        ASSERT_TRUE(pumpUntil(editor, [&] { return !editor.pasted.isEmpty(); }));
        EXPECT_EQ(editor.pasted, QStringList{u"Picked from the bubble"_s});
        // Pumped so that a paste sent to the wrong window would be seen.
        ours.pump();
        EXPECT_TRUE(ours.pasted.isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return pick.feedback().has_value(); }, 5000));
        EXPECT_EQ(pick.feedback()->text, u"Inserted · copied"_s);
        // Kept on the clipboard after the paste, still marked for clipboard managers to skip.
        clock.advance(1s);
        // An ordinary paste would have been undone after 400 ms; a full second later the picked
        // words are still there.
        EXPECT_EQ(clipboard->text(), u"Picked from the bubble"_s);
        EXPECT_TRUE(clipboard->mimeData()->hasFormat(u"x-kde-passwordManagerHint"_s));
    }
}

} // namespace
} // namespace quorvel::test

// Prepares the environment before the application object exists, because Qt reads the platform's
// name when that object is built. With a display the tests run on xcb; without one the offscreen
// platform lets the program start, and the fixture then skips its tests. The clipboard and the X
// connection belong to the application object, so it lives until all tests have run.
int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
