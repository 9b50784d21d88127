/*
 * Loads a small QML window coloured from Palette and checks that its bound colours and its drawn
 * pixels follow AppAppearance::shared() from light to dark. The appearance and the application's
 * palette belong to the whole process, so the test keeps both at the start and puts them back at
 * the end.
 */
#include "AppAppearance.h"
#include "Palette.h"
#include "QmlHarness.h"
#include "EventWait.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

QQuickWindow *loadPaletteWindow(test::QmlHarness &harness, const QByteArray &qml)
{
    // Must come before the load, or the imports of the app's own modules are not looked up in the
    // resources.
    harness.engine().addImportPath(u"qrc:/"_s);
    if (QQuickWindow *window = harness.loadInline(qml))
        return window;
    // The load can still be going on when loadInline returns null, so the root object is awaited;
    // null comes back if none appears in time.
    if (!test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        return nullptr;
    return harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
}

// QtQuick has a Palette type of its own: a view imports TuvoCortivane.Appearance before QtQuick to see ours.
TEST(PaletteViewTest, ViewsDrawWithTheAppsPaletteAndRedrawWhenTheAppearanceChanges)
{
    const QPalette before = QGuiApplication::palette();
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    // Forced first so that the start is light whatever the desktop prefers.
    appearance.setForced(ColorAppearance::light);

    test::QmlHarness harness;
    QQuickWindow *window = loadPaletteWindow(harness, R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import QtQuick
Window {
    width: 320; height: 120; visible: true
    color: Palette.window
    Rectangle { objectName: "brandSwatch"; x: 16; y: 16; width: 88; height: 88; radius: 12; color: Palette.brand }
    Text {
        objectName: "label"; x: 120; y: 16; width: 184
        text: "Tuvo Cortivane — 🌙 appearance"; wrapMode: Text.Wrap; color: Palette.text
    }
    Text { objectName: "secondary"; x: 120; y: 72; text: "secondary"; color: Palette.secondaryText }
}
)");
    ASSERT_TRUE(window);
    const auto colorOf = [&](const char *name) { return harness.find(QString::fromLatin1(name))->property("color").value<QColor>(); };
    EXPECT_EQ(colorOf("brandSwatch"), QColor(u"#e51195"_s));
    EXPECT_EQ(colorOf("label"), Palette::toQColor(Palette::colors(ColorAppearance::light).text));
    harness.saveGrab(u"palette-light"_s);

    appearance.setForced(ColorAppearance::dark);
    // No events are processed in between: the binding must have its new colour by the time
    // setForced returns.
    EXPECT_EQ(colorOf("label"), Palette::toQColor(Palette::colors(ColorAppearance::dark).text));
    EXPECT_EQ(colorOf("brandSwatch"), QColor(u"#e51195"_s));
    const QImage dark = harness.grab();
    harness.saveGrab(u"palette-dark"_s);
    // A point right of the swatch, which ends at x 104, and near the bottom edge, so it samples
    // the window's ground; lightness runs from 0 to 255.
    EXPECT_LT(dark.pixelColor(300, 110).lightness(), 64);

    appearance.setForced(forcedBefore);
    QGuiApplication::setPalette(before);
}

} // namespace
} // namespace quorvel
