/*
 * Runs the real banner QML over a real setup status whose accessibility grant and microphone
 * answer are plain fields, so a test can take away or grant either one. A change goes into those
 * fields, reaches the status through a refresh, passes to the banner state and is read back from
 * the visual items in a live window. Clicks travel the other way, ending in callbacks that append
 * to one shared list, which shows both what was opened and in what order. The window has to be
 * loaded before any item is looked up or clicked.
 */
#include "EventWait.h"
#include "QmlHarness.h"

#include "accessibility/AccessibilityTrust.h"
#include "dashboard/SetupNeededBannerState.h"
#include "onboarding/wizard/SetupPermissionsStatus.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The banner over a setup status whose accessibility and microphone the test sets.
struct BannerFixture
{
    // The order of the members matters: the status refers to trust and its callbacks use
    // microphone, probes and calls, so these are built before it and destroyed after it. The
    // harness comes last, so the window goes before the banner state it shows.
    InMemoryAccessibilityTrust trust;
    MicrophoneProbeResult microphone = MicrophoneProbeResult::available;
    int probes = 0;
    QStringList calls;
    SetupPermissionsStatus status{SetupPermissionsStatus::Collaborators{
        trust,
        [this]() -> QCoro::Task<MicrophoneProbeResult> {
            ++probes;
            co_return microphone;
        },
        false, [this] { calls.append(u"typing guide"_s); },
        [this] {
            calls.append(u"sound settings"_s);
            return true;
        },
        [this] { calls.append(u"recording page"_s); }}};
    SetupNeededBannerState banner{{status, [this] { calls.append(u"dictation settings"_s); }}};
    QmlHarness harness;

    void set(bool accessibility, bool mic)
    {
        // Only the fields change here; the status learns of them in refresh(), and the event loop
        // then runs once so queued updates reach the QML.
        trust.trusted = accessibility;
        microphone = mic ? MicrophoneProbeResult::available : MicrophoneProbeResult::unavailable;
        status.refresh();
        QCoreApplication::processEvents();
    }

    bool load()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // The root declares bannerState as a required property, so it has to be supplied before
        // the QML is loaded.
        harness.engine().setInitialProperties({{u"bannerState"_s, QVariant::fromValue<QObject *>(&banner)}});
        // The place item takes its height from the banner and hides with isShown, so the grey
        // block below it reveals how much room the banner takes. The spacing of 28 is the gap the
        // first test adds.
        harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Dashboard\nimport TuvoCortivane.Appearance\n"
                           "import QtQuick\nimport QtQuick.Layouts\n"
                           "Window { id: root; width: 760; height: 200; visible: true; color: Palette.window;"
                           " required property SetupNeededBannerState bannerState;"
                           " ColumnLayout { x: 20; y: 20; width: 720; spacing: 28;"
                           "  Item { objectName: 'place'; Layout.fillWidth: true; visible: root.bannerState.isShown;"
                           "   implicitHeight: banner.implicitHeight;"
                           "   SetupNeededBanner { id: banner; width: parent.width; bannerState: root.bannerState } }"
                           "  Rectangle { objectName: 'below'; Layout.fillWidth: true; implicitHeight: 20; color: 'grey' } } }");
        if (!harness.window() && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return harness.window() && QTest::qWaitForWindowExposed(harness.window());
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : u"<missing>"_s;
    }
    QQuickItem *item(const QString &name) const { return harness.findVisualItem(name); }
    void click(const QString &name)
    {
        QQuickItem *button = item(name);
        // A failed assertion leaves only this helper, so the test goes on and its later checks
        // still run.
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(harness.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }
};

TEST(SetupNeededBannerTest, TheHeadlineAndRowsFollowWhatIsMissing)
{
    BannerFixture f;
    // Set without a refresh, so the missing grant is found only by the read that coming on screen
    // causes.
    f.trust.trusted = false;
    ASSERT_TRUE(f.load());
    EXPECT_GE(f.probes, 1) << "coming on screen reads the permissions";
    EXPECT_TRUE(f.item(u"setupNeededBanner"_s)->isVisible()) << "missing found only once on screen still shows";

    struct Case
    {
        bool accessibility, microphone;
        QString headline;
        QStringList rows;
        QString picture;
    };
    const QList<Case> cases{
        {false, false, u"Tuvo can't record yet — finish setup to use dictation and capture"_s,
         {u"accessibility"_s, u"microphone"_s}, u"setup-banner-both"_s},
        {false, true, u"Dictation can't type for you yet — one permission left"_s, {u"accessibility"_s},
         u"setup-banner-accessibility"_s},
        {true, false, u"Tuvo can't record yet — finish setup to use dictation and capture"_s, {u"microphone"_s},
         u"setup-banner-microphone"_s},
    };
    for (const Case &c : cases) {
        f.set(c.accessibility, c.microphone);
        EXPECT_TRUE(f.item(u"setupNeededBanner"_s)->isVisible());
        EXPECT_EQ(f.text(u"setupNeededHeadline"_s), c.headline);
        QStringList shown;
        for (const QString &name : {u"accessibility"_s, u"microphone"_s}) {
            if (QQuickItem *row = f.item(u"setupNeededRow_"_s + name); row && row->isVisible())
                shown.append(name);
        }
        EXPECT_EQ(shown, c.rows) << c.picture.toStdString();
        // The layout moves its rows at its next polish, which a busy machine may not have reached yet.
        QQuickItem *below = f.item(u"below"_s);
        QQuickItem *place = f.item(u"place"_s);
        // With a place 100 high, the grey block must lie at 128 or lower.
        EXPECT_TRUE(waitUntil([&] { return below->y() >= place->height() + 28; }))
            << c.picture.toStdString() << ": below at " << below->y() << ", the banner's room " << place->height();
        QCoreApplication::processEvents();
        f.harness.saveGrab(c.picture);
    }
    // The last case left only the microphone missing, so the first row is the microphone's.
    EXPECT_EQ(f.banner.rows().first().toMap().value(u"detail"_s).toString(),
              u"Nothing can be recorded — dictation and capture both need it."_s);

    f.set(true, true);
    EXPECT_FALSE(f.item(u"setupNeededBanner"_s)->isVisible());
    EXPECT_FALSE(f.item(u"place"_s)->isVisible());
    QQuickItem *below = f.item(u"below"_s);
    // A hidden item gets neither height nor spacing in the layout, so the block moves right to the
    // top.
    EXPECT_TRUE(waitUntil([&] { return below->y() == 0; }))
        << "nothing missing: no banner and no room, below at " << below->y();
}

TEST(SetupNeededBannerTest, EnableResolvesItsRowTheLinkOpensDictationAndActivationRefreshes)
{
    BannerFixture f;
    f.set(false, false);
    ASSERT_TRUE(f.load());
    f.click(u"setupNeededEnable_accessibility"_s);
    f.click(u"setupNeededEnable_microphone"_s);
    f.click(u"setupNeededOpenSettings"_s);
    EXPECT_EQ(f.calls, (QStringList{u"typing guide"_s, u"sound settings"_s, u"dictation settings"_s}));

    // Granted in the desktop's settings, then back to the app.
    f.trust.trusted = true;
    // Written directly because set() would refresh by itself, and the one extra probe must come
    // from applicationActivated().
    f.microphone = MicrophoneProbeResult::available;
    const int before = f.probes;
    f.banner.applicationActivated();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.probes, before + 1);
    EXPECT_FALSE(f.item(u"setupNeededBanner"_s)->isVisible());

    f.banner.disappear();
    f.banner.applicationActivated();
    EXPECT_EQ(f.probes, before + 1) << "off screen it does not look again";
}

} // namespace
} // namespace quorvel::test
