// What the readability sweep measures with: texts and symbols read from the pixels as drawn, and the windows and
// popups the app showed that no one looked at.
#include "EventWait.h"
#include "QmlHarness.h"
#include "ShownWindows.h"
#include "WindowReadability.h"

#include <gtest/gtest.h>

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QQuickWindow *loadWindow(QmlHarness &harness, const QByteArray &qml)
{
    QQuickWindow *window = harness.loadInline(qml);
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Whether one of `found` names the item `name`.
bool names(const QStringList &found, const QString &name)
{
    return std::any_of(found.cbegin(), found.cend(), [&](const QString &line) { return line.startsWith(name + u' '); });
}

// One text on a white window per case: a secondary grey that reads at 5:1 by its colour reads so at a regular
// size, and lighter than 4.5:1 when it is tiny; a text under a card drawn over it is not seen, one
// whose half is under a card is measured on the half that is seen; a sign in a faint grey is a faint symbol, a
// colour emoji is a picture, also one drawn as emoji without a variation selector.
TEST(SweepMeasureTest, TextsAndSymbolsAreMeasuredAsDrawn)
{
    QmlHarness harness;
    QQuickWindow *window = loadWindow(harness, R"(
import QtQuick
Window {
    width: 420; height: 300; visible: true; color: "white"
    Column {
        x: 10; y: 10; spacing: 6
        Text { objectName: "regular"; text: "Meeting notes from Tuesday"; font.pixelSize: 14; color: "#6b6b70" }
        Text { objectName: "tiny"; text: "Jan Feb Mar Less More"; font.pixelSize: 8; color: "#6b6b70" }
        Text { objectName: "primary"; text: "Jan Feb Mar Less More"; font.pixelSize: 9; color: "#1d1d1f" }
        Text { objectName: "faintSign"; text: "\u26A0"; font.pixelSize: 16; color: "#c8c8cc" }
        Text { objectName: "emoji"; text: "\uD83D\uDDFA\uFE0F"; font.pixelSize: 16 }
        Text { objectName: "star"; text: "\u2B50"; font.pixelSize: 16; color: "#c8c8cc" }
    }
    Text { objectName: "underCard"; x: 10; y: 200; text: "Hidden under the bar"; font.pixelSize: 14; color: "#c8c8cc" }
    Text { objectName: "halfUnderCard"; x: 10; y: 240; text: "Half seen beside the menu"; font.pixelSize: 14; color: "#1d1d1f" }
    Rectangle { x: 0; y: 195; width: 420; height: 30; color: "#f2f2f2" }
    Rectangle { x: 90; y: 232; width: 330; height: 34; color: "#3c3c3f" }
}
)");
    ASSERT_NE(window, nullptr);
    const QImage picture = window->grabWindow();
    const QStringList faint = WindowReadability::belowTextContrast(window->contentItem(), picture);
    const QStringList symbols = WindowReadability::faintSymbols(window->contentItem(), picture);
    const struct
    {
        const char *name;
        bool faint;
    } cases[] = {{"regular", false}, {"tiny", true}, {"primary", false}, {"underCard", false}, {"halfUnderCard", false}};
    for (const auto &c : cases)
        EXPECT_EQ(names(faint, QString::fromLatin1(c.name)), c.faint) << c.name << ": " << faint.join(u"; "_s).toStdString();
    EXPECT_TRUE(names(symbols, u"faintSign"_s)) << symbols.join(u"; "_s).toStdString();
    EXPECT_FALSE(names(symbols, u"emoji"_s)) << symbols.join(u"; "_s).toStdString();
    EXPECT_FALSE(names(symbols, u"star"_s)) << "an emoji without the variation selector: "
                                            << symbols.join(u"; "_s).toStdString();
}

// A window or popup shown while the record lives and never looked at is named; looking at one window of a kind
// looks at its kind, and a popup counts once it was open while its window was looked at.
TEST(SweepMeasureTest, WhatWasShownAndNeverLookedAtIsNamed)
{
    ShownWindows shown;
    QmlHarness first;
    QmlHarness second;
    QQuickWindow *looked = loadWindow(first, R"(
import QtQuick
import QtQuick.Controls
Window {
    objectName: "lookedAt"; width: 300; height: 200; visible: true
    property alias sheet: sheet
    Popup { id: sheet; objectName: "sheet"; width: 100; height: 60 }
}
)");
    QQuickWindow *other = loadWindow(second, "import QtQuick\nWindow { objectName: \"neverLooked\"; width: 200; height: 100; visible: true }");
    ASSERT_TRUE(looked && other);
    QObject *sheet = looked->property("sheet").value<QObject *>();
    ASSERT_NE(sheet, nullptr);
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    shown.looked(looked);
    EXPECT_EQ(shown.unlooked(), (QStringList{u"window neverLooked"_s, u"popup sheet in lookedAt"_s}));

    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    shown.looked(looked);
    shown.looked(other);
    EXPECT_EQ(shown.unlooked(), QStringList());
    EXPECT_EQ(shown.visible().size(), 2);
}

} // namespace
} // namespace quorvel::test
