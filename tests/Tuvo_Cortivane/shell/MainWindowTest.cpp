/*
 * Loads the real main window into a QML harness and checks what a user sees: its title, the
 * backend banner, the consent sheet and the one-time notices. A test builds an AppConfiguration,
 * then the harness, then the window, and from there finds items by object name and reads their
 * properties or a grabbed picture. The parameterised tests run once with a backend configured and
 * once without. The consent gate, the notices and the forced appearance are shared by the whole
 * process, so tests that change them clear them before or after use.
 */
#include "QmlHarness.h"

#include "capture/RecordingConsentGate.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"
#include "support/DiskWriteNotices.h"
#include "backend/AuthClient.h"
#include "preferences/SettingsPreferences.h"
#include "app/MainWindowLoader.h"
#include "EventWait.h"
#include "WindowReadability.h"
#include "appearance/AppAppearance.h"

#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtQml/QJSValue>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// One run of the parameterised tests. The name ends both the test's name and its pictures' names,
// so it must be unique and hold letters, digits or underscores, as GoogleTest requires.
struct WindowCase
{
    const char *name;
    BackendSettings settings;
    // A case that sets this must also fill settings.configFilePath, because the banner's text is
    // searched for that path.
    bool bannerVisible;
};

class MainWindowTest : public ::testing::TestWithParam<WindowCase>
{
};

} // namespace

TEST_P(MainWindowTest, OpensWithTitleAndSaysWhatIsMissing)
{
    // Declared before the harness, so it exists when the window loads and, locals being destroyed
    // in reverse order, is still there while the harness goes. The loader is handed the engine
    // alone, not these settings.
    AppConfiguration configuration(GetParam().settings);
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Tuvo Cortivane"));

    QQuickItem *banner = harness.findItem(QStringLiteral("backendMissingBanner"));
    ASSERT_NE(banner, nullptr);
    // isVisible() also takes in the item's ancestors, so a banner inside a hidden parent counts as
    // hidden.
    EXPECT_EQ(banner->isVisible(), GetParam().bannerVisible);
    if (GetParam().bannerVisible) {
        const QString text = harness.find(QStringLiteral("backendProblemText"))->property("text").toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("No backend is configured"))) << text.toStdString();
        EXPECT_TRUE(text.contains(GetParam().settings.configFilePath)) << text.toStdString();
    }

    const QImage picture = harness.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("main-window-") + QLatin1String(GetParam().name)).isEmpty());
}

namespace {

// Where `item` stands in the window's tree, for a failure message.
QString treePath(const QQuickItem *item)
{
    QStringList steps;
    // Climbs from the item to its root, prepending each step so that the root comes first. An
    // unnamed item shows its class instead: an item "b" in a plain unnamed item ends the path with
    // "QQuickItem/b".
    for (const QQuickItem *at = item; at; at = at->parentItem())
        steps.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName());
    return steps.join(u'/');
}

// What of `item` needs a drawing program beyond flat colours and distance-field text; empty when nothing does.
QString needsAnotherProgram(const QQuickItem *item)
{
    // The first reason found is returned, so an item with several is reported for one.
    if (item->inherits("QQuickRectangle")) {
        // A ring drawn only with the keyboard focus, a clear fill without a border: nothing of it is drawn.
        const QObject *border = item->property("border").value<QObject *>();
        // A border counts when it has both a width and some opacity: 2 wide but fully transparent
        // is no border.
        const bool bordered = border && border->property("width").toReal() > 0
            && border->property("color").value<QColor>().alpha() > 0;
        // Tested before the gradient and the corners, otherwise an invisible rounded focus ring
        // would be reported as smoothed.
        if (!bordered && item->property("color").value<QColor>().alpha() == 0)
            return {};
        // The gradient property holds a script value, which may be undefined or null when none is
        // set; both count as no gradient.
        const QJSValue gradient = item->property("gradient").value<QJSValue>();
        const bool graded = !gradient.isUndefined() && !gradient.isNull();
        // Smoothing matters here together with a radius: an antialiased rectangle of radius 0
        // passes.
        const bool smoothed = item->antialiasing() && item->property("radius").toReal() > 0;
        if (graded)
            return QStringLiteral("a gradient");
        if (smoothed)
            return QStringLiteral("smoothed round corners");
        return {};
    }
    // inherits() compares class names along the whole base chain, so an Image matches through
    // QQuickImageBase, and Qt's private headers aren't needed.
    for (const char *kind : {"QQuickImageBase", "QQuickCanvasItem", "QQuickShaderEffect", "QQuickShapePath", "QQuickShape"})
        if (item->inherits(kind))
            return QString::fromLatin1(kind);
    // 1 is Text.NativeRendering, read as a number because the property's enum belongs to a private
    // class.
    if (item->inherits("QQuickText") && item->property("renderType").toInt() == 1)
        return QStringLiteral("native text rendering");
    // An enabled layer first draws the item into a texture, whatever the item's own kind.
    if (const QObject *layer = item->property("layer").value<QObject *>(); layer && layer->property("enabled").toBool())
        return QStringLiteral("a layer");
    return {};
}

} // namespace

// A first start shows this screen first. A software renderer compiles each drawing program as a frame first needs
// it, tens of milliseconds each, so the first frame holds flat colours and text only; every item it draws is looked
// at, whatever the screen gains.
TEST_P(MainWindowTest, AFirstStartsFirstScreenNeedsNoProgramBeyondFlatColourAndText)
{
    AppConfiguration configuration(GetParam().settings);
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    (void)harness.grab();
    // Makes sure the sign-in screen is the one examined, with a backend configured or not.
    ASSERT_NE(harness.findItem(QStringLiteral("signInView")), nullptr);
    QStringList offenders;
    int looked = 0;
    // A std::function, since the lambda has to call itself by name for the children.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // Leaves out the whole subtree: children of a hidden or fully transparent item aren't
        // drawn either.
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        ++looked;
        if (const QString why = needsAnotherProgram(item); !why.isEmpty())
            offenders << treePath(item) + QStringLiteral(": ") + why;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    // Keeps the next check from passing on nothing: a walk that ended at a hidden root would also
    // leave the list of offenders empty.
    EXPECT_GT(looked, 20);
    EXPECT_EQ(offenders, QStringList());
}

// The same first screen reads in both appearances: every text and symbol of its tree against what is drawn behind.
TEST_P(MainWindowTest, AFirstStartsFirstScreenReadsInLightAndDark)
{
    AppConfiguration configuration(GetParam().settings);
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        const QString shot = QStringLiteral("main-window-first-screen-%1-").arg(QLatin1String(GetParam().name))
                             + (look == ColorAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        harness.saveGrab(shot);
        // Grabbed after the appearance is forced; both checks below judge this one picture.
        const QImage picture = harness.grab();
        EXPECT_EQ(test::WindowReadability::belowTextContrast(window->contentItem(), picture), QStringList())
            << shot.toStdString();
        EXPECT_EQ(test::WindowReadability::faintSymbols(window->contentItem(), picture), QStringList())
            << shot.toStdString();
    }
    // The appearance outlives this window, so the forcing is undone for later tests. The checks in
    // the loop are EXPECTs, which don't leave the test when they fail, so this line is still
    // reached.
    AppAppearance::shared().setForced(std::nullopt);
}

// Gives names such as Backend/MainWindowTest.OpensWithTitleAndSaysWhatIsMissing/unconfigured.
INSTANTIATE_TEST_SUITE_P(
    Backend, MainWindowTest,
    ::testing::Values(
        // As loading leaves it on a first run: nothing set, the settings file's place known.
        WindowCase{"unconfigured", BackendSettings{{}, {}, QStringLiteral("/home/ada/.config/Quorvel/backend.conf")}, true},
        WindowCase{"configured", BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowConsentTest, TheWindowAsksForRecordingConsentWhenTheSharedGateDoes)
{
    AppConfiguration configuration(BackendSettings{});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QObject *sheet = harness.find(QStringLiteral("recordingConsentSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->property("opened").toBool());
    EXPECT_EQ(harness.find(QStringLiteral("recordingConsentCancel")), nullptr) << "its content is made when it first shows";

    RecordingConsentGate &gate = RecordingConsentGate::shared();
    // The gate is shared, so it is reset here against what ran earlier and again at the end for
    // what runs later.
    gate.reset();
    int started = 0;
    // The action counts its runs in a local of this test, so it must not be run after the test
    // returns.
    gate.gate([&] { ++started; });
    // A popup's "opened" turns true once its opening transition has ended, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return sheet->property("opened").toBool(); }, 5000));
    // Emits the button's signal directly, without a pointer. The button is looked up only now
    // because it didn't exist before the sheet showed.
    QMetaObject::invokeMethod(harness.find(QStringLiteral("recordingConsentCancel")), "clicked");
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(gate.isPresenting());
    gate.reset();
}

// A sentence the app says once stands above the window's content until it is dismissed, and is not said again.
TEST(MainWindowNoticeTest, ASentenceIsShownOnceUntilDismissed)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    AppNotices &notices = AppNotices::shared();
    // Dismissing brings up the next waiting sentence, so it takes a loop to empty the queue.
    while (!notices.text().isEmpty())
        notices.dismiss();
    EXPECT_FALSE(banner->isVisible());

    // The suffix makes this text differ from what other tests post; a sentence already said in
    // this process would not show again.
    const QString reset = AppNotices::settingsResetSentence + QStringLiteral(" (window test)");
    notices.post(reset);
    // Waits behind the first sentence: the banner still shows the first and turns to this one
    // after the dismissal.
    notices.post(AuthClient::sessionNotKeptSentence + QStringLiteral(" (window test)"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(), reset);

    QMetaObject::invokeMethod(harness.find(QStringLiteral("appNoticeDismiss")), "clicked");
    EXPECT_TRUE(harness.find(QStringLiteral("appNoticeText"))->property("text").toString().startsWith(
        QStringLiteral("Couldn't save your sign-in in the keyring")));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("appNoticeDismiss")), "clicked");
    EXPECT_FALSE(banner->isVisible());
    notices.post(reset);
    EXPECT_FALSE(banner->isVisible()) << "said once";

    // Settings whose file was found damaged at this start.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    {
        // The inner scope closes the file, and so writes it out, before the preferences read it.
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        junk.write(QByteArray("\x00\xff\x13 junk", 8));
    }
    SettingsPreferences damaged(path);
    // No sound.conf exists in the folder: settings without a file are not reset settings, and
    // nothing is said.
    notices.sayIfReset(SettingsPreferences(folder.filePath(QStringLiteral("sound.conf"))));
    EXPECT_FALSE(banner->isVisible());
    notices.sayIfReset(damaged);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(),
              QStringLiteral("Your settings couldn't be read, so they were reset to their defaults. The damaged file was "
                             "kept as \u201cpreferences.conf.damaged\u201d."));
    notices.dismiss();
}

// A rewrite a full disk refused is said in the window once per kind of file, naming what is not kept yet.
TEST(MainWindowNoticeTest, WhatAFullDiskKeepsOffItIsSaidOnce)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    DiskWriteNotices disk;
    notices.follow(disk);

    disk.notKept(DiskWriteNotices::unsavedEdits);
    // Reported twice, yet the single dismissal below hides the banner, so the repeat was not
    // queued.
    disk.notKept(DiskWriteNotices::unsavedEdits);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(),
              QStringLiteral("This computer's disk is full, so your unsaved edits couldn't be kept on it. Tuvo holds them and "
                             "saves them once there is room."));
    notices.dismiss();
    EXPECT_FALSE(banner->isVisible()) << "said once";
    // A successful save in between doesn't make the sentence due again.
    disk.kept(DiskWriteNotices::unsavedEdits);
    disk.notKept(DiskWriteNotices::unsavedEdits);
    EXPECT_FALSE(banner->isVisible()) << "said once a run";
}

// The backend banner and the one-time notice read in both appearances: their words against what is drawn behind.
TEST(MainWindowNoticeTest, TheBannerAndTheNoticeReadInLightAndDark)
{
    AppConfiguration configuration(BackendSettings{});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    // Has a suffix of its own, so that the earlier test's posting of the same sentence doesn't
    // silence it.
    notices.post(AppNotices::settingsResetSentence + QStringLiteral(" (readability test)"));
    QQuickItem *banner = harness.findItem(QStringLiteral("backendMissingBanner"));
    QQuickItem *notice = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_TRUE(banner && notice);
    ASSERT_TRUE(banner->isVisible() && notice->isVisible());
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        const QString shot = QStringLiteral("main-window-notices-")
                             + (look == ColorAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        harness.saveGrab(shot);
        const QImage picture = harness.grab();
        // Starts from the banner, not the window's content, so the check is about these words
        // alone.
        EXPECT_EQ(test::WindowReadability::belowTextContrast(banner, picture), QStringList()) << shot.toStdString();
        EXPECT_EQ(test::WindowReadability::belowTextContrast(notice, picture), QStringList()) << shot.toStdString();
    }
    AppAppearance::shared().setForced(std::nullopt);
    // Leaves no sentence standing in the shared notices for the next test's window.
    while (!notices.text().isEmpty())
        notices.dismiss();
}
