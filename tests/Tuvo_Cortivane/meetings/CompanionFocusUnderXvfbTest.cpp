// The companion window on a real X server (Xvfb): it never takes the keyboard from the program in use when it
// shows or changes form, a click in the notes does take it and typed keys reach the notes, and a running
// dictation keeps it away.
#include "ReadyTask.h"
#include "BackendServiceFixture.h"
#include "TestEnvironment.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "CompanionKeyPanel.h"
#include "MeetingCompanionPanelController.h"
#include "MeetingCompanionSession.h"

#include "dictation/DictationCoordinator.h"
#include "gateway/RecordingsBucket.h"
#include "support/UuidSource.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"
#include "XRoundTrip.h"
#include "shell/OpaquePanelShape.h"
#include "shell/X11WindowShape.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The program the user works in: a mapped window holding the X input focus. Also the hands: XTEST clicks
// and keys.
class OtherProgram
{
public:
    OtherProgram()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        sync();
        takeFocus();
    }
    ~OtherProgram()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    void takeFocus()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        sync();
    }
    xcb_window_t window() const { return m_window; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focused = reply ? reply->focus : xcb_window_t(XCB_NONE);
        std::free(reply);
        return focused;
    }
    void click(QPoint at)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void type(const QByteArray &letters)
    {
        for (const char letter : letters) {
            xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, xcb_keysym_t(letter));
            const xcb_keycode_t code = codes ? codes[0] : 0;
            std::free(codes);
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

class CompanionFocusUnderXvfb : public ::testing::Test
{
protected:
    CompanionFocusUnderXvfb()
    {
        engine.addImportPath(u"qrc:/"_s);
        coordinator.isMeeting = true;
        coordinator.phase = StandInCaptureCoordinator::Phase::recording;
        MeetingCompanionPanelController::Setup setup;
        setup.engine = &engine;
        setup.coordinator = &coordinator;
        setup.dictation = &dictation;
        setup.preferences = &preferences;
        setup.clock = &rig.clock;
        setup.arguments = {u"tuvo-cortivane"_s};
        setup.readClipboardText = [] { return test::readyText({}); };
        controller = std::make_unique<MeetingCompanionPanelController>(std::move(setup));
    }

    CompanionKeyPanel &show()
    {
        controller->show(&session);
        CompanionKeyPanel *panel = controller->panel();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel, 10000));
        return *panel;
    }
    // Where a point of the window lies on the screen, once X placed it.
    QPoint onScreen(CompanionKeyPanel &panel, QPoint inside) { return panel.mapToGlobal(inside); }
    // The X server and Qt had their turn: Qt handled what the other program did so far, and what Qt asked of
    // the server in answer has been done, so the focus read next is final.
    void quietly() { ASSERT_TRUE(qtHandledAllFrom(other.connection(), controller->panel()->winId())); }

    QQmlEngine engine;
    StandInCaptureCoordinator coordinator;
    DictationCoordinator dictation;
    InMemoryPreferences preferences;
    // Storage of the backend double: nothing here uploads.
    BackendServiceRig rig{u"anon-key-focus"_s};
    SequentialUuidSource uuids{{QUuid::fromString(u"E1E2E3E4-0000-4000-8000-0000000000F2"_s)}};
    RecordingsBucket bucket{rig.service, uuids};
    MeetingCompanionSession session{bucket, rig.clock, uuids};
    std::unique_ptr<MeetingCompanionPanelController> controller;
    OtherProgram other;
};

TEST_F(CompanionFocusUnderXvfb, ShowingAndChangingFormNeverTakeTheKeyboard)
{
    CompanionKeyPanel &panel = show();
    quietly();
    EXPECT_EQ(other.focus(), other.window());
    controller->collapse();
    quietly();
    controller->expand();
    quietly();
    controller->show(&session);
    quietly();
    EXPECT_EQ(other.focus(), other.window());
    EXPECT_NE(QGuiApplication::focusWindow(), &panel);
}

// No compositing manager runs here: the window keeps only its rounded pill or panel, whichever it shows.
TEST_F(CompanionFocusUnderXvfb, WithoutACompositorEachFormIsCutToWhatItDraws)
{
    CompanionKeyPanel &panel = show();
    const auto bounds = [](const QList<QRect> &parts) {
        QRect all;
        for (const QRect &part : parts)
            all |= part;
        return all;
    };
    const auto cutToDrawn = [&] {
        const QRect drawn = bounds(OpaquePanelShape::drawnRectangles(&panel));
        return OpaquePanelShape::isCut(&panel) && !drawn.isEmpty() && bounds(X11WindowShape::bounding(&panel)) == drawn;
    };
    ASSERT_TRUE(waitUntil(cutToDrawn, 10000)) << "the panel";
    const QRect expanded = bounds(X11WindowShape::bounding(&panel));
    EXPECT_GT(X11WindowShape::bounding(&panel).size(), 1) << "rounded";
    controller->collapse();
    ASSERT_TRUE(waitUntil([&] { return cutToDrawn() && bounds(X11WindowShape::bounding(&panel)) != expanded; }, 10000))
        << "the pill";
    controller->expand();
    EXPECT_TRUE(waitUntil([&] { return cutToDrawn() && bounds(X11WindowShape::bounding(&panel)) == expanded; }, 10000))
        << "the panel again";
}

TEST_F(CompanionFocusUnderXvfb, AClickInTheNotesTakesTheKeyboardAndKeysReachTheNotes)
{
    CompanionKeyPanel &panel = show();
    other.click(onScreen(panel, {180, 150}));
    ASSERT_TRUE(test::waitUntil([&] { return other.focus() == xcb_window_t(panel.winId()); }, 10000))
        << "the notes did not take the keyboard";
    EXPECT_TRUE(panel.keyboardFocusEnabled());
    other.type("hello");
    ASSERT_TRUE(test::waitUntil([&] { return session.draft().noteText == u"hello"_s; }, 10000)) << session.draft().noteText.toStdString();

    // Collapsing gives the keyboard back to whoever takes it next.
    controller->collapse();
    EXPECT_FALSE(panel.keyboardFocusEnabled());
}

TEST_F(CompanionFocusUnderXvfb, NotWhileADictationListens)
{
    dictation.setPhase(DictationCoordinator::Phase::listening);
    CompanionKeyPanel &panel = show();
    other.click(onScreen(panel, {180, 150}));
    quietly();
    EXPECT_EQ(other.focus(), other.window()) << "the dictation keeps typing into the other program";
    EXPECT_FALSE(panel.keyboardFocusEnabled());
    dictation.setPhase(DictationCoordinator::Phase::idle);
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (QGuiApplication::platformName() != u"xcb"_s) {
        std::fprintf(stderr, "needs an X server\n");
        return 0;
    }
    return RUN_ALL_TESTS();
}
