// System-wide shortcuts on a real X server (Xvfb): grabs, presses sent through XTest by another client,
// a combination another client holds, and what is stored across restarts.
#include "TestEnvironment.h"
#include "LogCapture.h"
#include "XTestKeyboard.h"

#include "SingleKeyMenuState.h"
#include "X11ShortcutRegistry.h"
#include "shortcuts/X11KeyGrabber.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace quorvel::test {
namespace {

constexpr quint32 superLeft = 0xffeb;
constexpr quint32 shiftLeft = 0xffe1;
constexpr quint32 capsLock = 0xffe5;

// Another client on the same display: it types through XTest and can grab keys for itself.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_keyboard(std::make_unique<XTestKeyboard>(m_connection))
    {
    }
    ~OtherClient()
    {
        m_keyboard.reset();
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t keycode(quint32 keysym) { return m_keyboard->keycode(keysym); }
    void chord(std::initializer_list<quint32> keysyms) { m_keyboard->chord(keysyms); }

    bool grab(quint32 keysym, quint16 modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, root, modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

    void ungrab(quint32 keysym, quint16 modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::free(xcb_request_check(m_connection, xcb_ungrab_key_checked(m_connection, keycode(keysym), root, modifiers)));
    }

private:
    xcb_connection_t *m_connection;
    std::unique_ptr<XTestKeyboard> m_keyboard;
};

class X11ShortcutRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        registry.reset(X11ShortcutRegistry::createForApplication(preferences));
        ASSERT_TRUE(registry);
    }

    // Presses arrive in order: once a marker chord (Meta+Shift+D) pressed after them has run its
    // handler, every earlier press has run its own.
    bool settledAt(const int &count, int expected)
    {
        if (markerHandlerInstalled == false) {
            registry->onKeyDown(GlobalShortcutName::startDictation, [this] { ++markers; });
            markerHandlerInstalled = true;
        }
        const int before = markers;
        other.chord({superLeft, shiftLeft, 'd'});
        const bool markerSeen = test::waitUntil([&] { return markers > before; }, 5000);
        return markerSeen && count == expected;
    }

    int markers = 0;
    bool markerHandlerInstalled = false;

    InMemoryPreferences preferences;
    std::unique_ptr<X11ShortcutRegistry> registry;
    OtherClient other;
};

TEST_F(X11ShortcutRegistryTest, MetaShiftMRunsItsHandlerOncePerPressAlsoWithCapsLockOn)
{
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::startMeetingRecording)) << "no handler yet";
    int meetings = 0;
    registry->onKeyDown(GlobalShortcutName::startMeetingRecording, [&] { ++meetings; });
    ASSERT_TRUE(registry->isGrabbed(GlobalShortcutName::startMeetingRecording));

    other.chord({superLeft, shiftLeft, 'm'});
    EXPECT_TRUE(settledAt(meetings, 1)) << meetings;
    other.chord({superLeft, shiftLeft, 'm'});
    EXPECT_TRUE(settledAt(meetings, 2)) << meetings;

    other.chord({capsLock});
    other.chord({superLeft, shiftLeft, 'm'});
    other.chord({capsLock});
    EXPECT_TRUE(settledAt(meetings, 3)) << meetings;

    other.chord({shiftLeft, 'm'});
    EXPECT_TRUE(settledAt(meetings, 3)) << "Shift+M alone is no shortcut";
    EXPECT_EQ(markers, 4) << "each marker press ran its handler once";
}

TEST_F(X11ShortcutRegistryTest, ACombinationAnotherClientHoldsIsReportedTaken)
{
    ASSERT_TRUE(other.grab('x', XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT));
    registry->onKeyDown(GlobalShortcutName::readAloud, [] {});
    LogCapture log;
    registry->setShortcut(GlobalShortcutName::readAloud, QKeySequence(QStringLiteral("Meta+Shift+X")));
    EXPECT_TRUE(registry->isTaken(GlobalShortcutName::readAloud));
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::readAloud));
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [GlobalShortcuts] Meta+Shift+X is taken by another program: readAloud has no shortcut until it is free or changed")))
        << log.lines().join(u"\n").toStdString();

    registry->setShortcut(GlobalShortcutName::readAloud, QKeySequence(QStringLiteral("Meta+Shift+Y")));
    EXPECT_FALSE(registry->isTaken(GlobalShortcutName::readAloud));
    EXPECT_TRUE(registry->isGrabbed(GlobalShortcutName::readAloud));
}

TEST_F(X11ShortcutRegistryTest, DefaultsAreStoredOnceAndAClearedOneStaysClearedAfterARestart)
{
    const QString key = GlobalShortcutRegistry::storageKey(GlobalShortcutName::readAloud);
    EXPECT_EQ(preferences.stringValue(key), QStringLiteral("Meta+Shift+R"));
    registry->setShortcut(GlobalShortcutName::readAloud, std::nullopt);
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::readAloud));

    registry.reset(); // the app quits and starts again over the same preferences
    registry.reset(X11ShortcutRegistry::createForApplication(preferences));
    int reads = 0;
    registry->onKeyDown(GlobalShortcutName::readAloud, [&] { ++reads; });
    registry->onKeyDown(GlobalShortcutName::startMeetingRecording, [] {});
    registry->onKeyDown(GlobalShortcutName::startRecording, [] {});
    EXPECT_EQ(registry->shortcut(GlobalShortcutName::readAloud), std::nullopt);
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::readAloud));
    EXPECT_TRUE(registry->isGrabbed(GlobalShortcutName::startMeetingRecording));
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::startRecording)) << "no default, nothing stored";

    other.chord({superLeft, shiftLeft, 'r'});
    EXPECT_TRUE(settledAt(reads, 0));
}

// Another program may have Super+Shift+D while nothing of ours answers it; once a handler is installed the
// combination is ours, and it is free again when the handler goes. The stored binding never changes.
TEST_F(X11ShortcutRegistryTest, AComboIsGrabbedOnlyWhileItsNameHasAHandler)
{
    const quint16 superShift = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
    const QString key = GlobalShortcutRegistry::storageKey(GlobalShortcutName::startDictation);
    ASSERT_EQ(preferences.stringValue(key), QStringLiteral("Meta+Shift+D"));
    for (GlobalShortcutName name : GlobalShortcutNames::all())
        EXPECT_FALSE(registry->isGrabbed(name)) << GlobalShortcutNames::toString(name).toStdString();

    OtherClient editor;
    ASSERT_TRUE(editor.grab('d', superShift)) << "the app holds Super+Shift+D without a handler";
    editor.ungrab('d', superShift);

    int dictations = 0;
    registry->onKeyDown(GlobalShortcutName::startDictation, [&] { ++dictations; });
    EXPECT_TRUE(registry->isGrabbed(GlobalShortcutName::startDictation));
    EXPECT_FALSE(editor.grab('d', superShift)) << "a handler is installed: the combination is the app's";
    other.chord({superLeft, shiftLeft, 'd'});
    EXPECT_TRUE(test::waitUntil([&] { return dictations == 1; }, 5000));

    registry->removeHandlers(GlobalShortcutName::startDictation);
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::startDictation));
    EXPECT_TRUE(editor.grab('d', superShift));
    EXPECT_EQ(preferences.stringValue(key), QStringLiteral("Meta+Shift+D")) << "the stored binding stays";
}

// A disabled name lets its keys go to other programs and takes them back when enabled (the call key while
// nobody is signed in).
TEST_F(X11ShortcutRegistryTest, ADisabledNameHoldsNoGrab)
{
    const quint16 superShift = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
    registry->onKeyDown(GlobalShortcutName::callTuvo, [] {});
    ASSERT_TRUE(registry->isGrabbed(GlobalShortcutName::callTuvo));

    registry->setEnabled(GlobalShortcutName::callTuvo, false);
    EXPECT_FALSE(registry->isGrabbed(GlobalShortcutName::callTuvo));
    OtherClient editor;
    EXPECT_TRUE(editor.grab('c', superShift)) << "the keys are free while the name is disabled";
    editor.ungrab('c', superShift);

    registry->setEnabled(GlobalShortcutName::callTuvo, true);
    EXPECT_TRUE(registry->isGrabbed(GlobalShortcutName::callTuvo));
}

// The menu's keys alone fire their name: F5 from the main list and F13, which the keyboard map names
// XF86Tools, from the extended one.
TEST_F(X11ShortcutRegistryTest, AKeyPickedFromTheSingleKeyMenuFiresItsShortcut)
{
    constexpr quint32 xf86Tools = 0x1008ff81;
    constexpr quint32 f5 = 0xffc2;
    ASSERT_NE(other.keycode(xf86Tools), 0) << "the display's keyboard map has no F13 key";
    int meetings = 0;
    registry->onKeyDown(GlobalShortcutName::startMeetingRecording, [&] { ++meetings; });
    SingleKeyMenuState menu(*registry);
    menu.setName(QStringLiteral("startMeetingRecording"));

    menu.assign(QStringLiteral("F5"));
    ASSERT_TRUE(registry->isGrabbed(GlobalShortcutName::startMeetingRecording));
    other.chord({f5});
    EXPECT_TRUE(settledAt(meetings, 1)) << meetings;
    other.chord({superLeft, shiftLeft, 'm'});
    EXPECT_TRUE(settledAt(meetings, 1)) << "the default Meta+Shift+M was replaced";

    menu.assign(QStringLiteral("F13"));
    ASSERT_TRUE(registry->isGrabbed(GlobalShortcutName::startMeetingRecording));
    other.chord({xf86Tools});
    EXPECT_TRUE(settledAt(meetings, 2)) << meetings;
    other.chord({f5});
    EXPECT_TRUE(settledAt(meetings, 2)) << "F5 is free again";
}

// Start-up grabs every named combination on the user-interface thread: past the first, a grab sends the server its
// grab requests and nothing else (a request for the keyboard map is a round trip, and a large reply).
TEST(X11KeyGrabberTest, OnlyTheFirstGrabAsksTheServerForItsKeyboardMap)
{
    // Its ctest entry runs under xvfb-run: without an X server this counts nothing, and says so as a failure.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it through ctest, which starts one";
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    {
        X11KeyGrabber grabber(connection, root);
        // Each no-operation is a request of its own, numbered after those before it.
        const auto requestsSince = [connection](unsigned int before) { return xcb_no_operation(connection).sequence - before - 1; };
        unsigned int before = xcb_no_operation(connection).sequence;
        ASSERT_EQ(grabber.grab(1, 0xffbe, X11KeyGrabber::super | X11KeyGrabber::shift), X11KeyGrabber::GrabResult::grabbed);
        const unsigned int first = requestsSince(before);
        // F2 … F7: the same four lock states each (none, Caps Lock, Num Lock, both), and the one wait for the
        // server's answer to them.
        for (quint32 keysym = 0xffbf; keysym <= 0xffc4; ++keysym) {
            before = xcb_no_operation(connection).sequence;
            ASSERT_EQ(grabber.grab(int(keysym), keysym, X11KeyGrabber::super | X11KeyGrabber::shift), X11KeyGrabber::GrabResult::grabbed);
            EXPECT_LE(requestsSince(before), 5u) << "F" << (keysym - 0xffbe + 1) << "; the first grab sent " << first;
        }
    }
    xcb_disconnect(connection);
}

TEST(X11CombinationTest, QtCombinationsInXTerms)
{
    using Combination = std::optional<std::pair<quint32, quint16>>;
    EXPECT_EQ(X11ShortcutRegistry::x11Combination(QKeySequence(QStringLiteral("Meta+Shift+M"))), (Combination{{'m', 0x41}}));
    EXPECT_EQ(X11ShortcutRegistry::x11Combination(QKeySequence(QStringLiteral("Ctrl+Alt+F5"))), (Combination{{0xffc2, 0xc}}));
    EXPECT_EQ(X11ShortcutRegistry::x11Combination(QKeySequence(Qt::Key_Escape)), (Combination{{0xff1b, 0}}));
    EXPECT_EQ(X11ShortcutRegistry::x11Combination(QKeySequence(QStringLiteral("Meta+M, Meta+N"))), std::nullopt);
    EXPECT_EQ(X11ShortcutRegistry::x11Combination(QKeySequence(Qt::Key_Launch9)), (Combination{{0x1008ff49, 0}}));
}

} // namespace
} // namespace quorvel::test

int main(int argc, char **argv)
{
    quorvel::test::isolateFromTheDesktop();
    // A real X connection when a display is there; the offscreen platform (and a skip) otherwise.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
