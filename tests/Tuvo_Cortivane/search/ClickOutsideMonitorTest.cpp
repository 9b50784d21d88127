/*
 * Loads a small window with a card and a button beside it, then clicks on each to check that the
 * monitor signals only for the press off the card. The button counts its own clicks in `presses`,
 * which shows whether a press that the monitor saw still got through to the page.
 */
#include "ClickOutsideMonitor.h"

#include "QmlHarness.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ClickOutsideMonitorTest, APressBesideTheCardClosesAndStillReachesTheButtonUnderIt)
{
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    QTemporaryDir folder;
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "import TuvoCortivane\nimport TuvoCortivane.Search\nimport QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { visible: true; width: 600; height: 400\n"
        "  property int presses: 0\n"
        "  Button { objectName: 'beside'; x: 20; y: 300; width: 100; height: 40; onClicked: presses++ }\n"
        "  Rectangle { id: card; objectName: 'card'; x: 200; y: 20; width: 300; height: 200 }\n"
        "  ClickOutsideMonitor { objectName: 'monitor'; card: card }\n"
        "}\n");
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *monitor = qobject_cast<ClickOutsideMonitor *>(harness.find(u"monitor"_s));
    ASSERT_NE(monitor, nullptr);
    QSignalSpy outside(monitor, &ClickOutsideMonitor::outside);

    // The card covers x 200 to 500 and y 20 to 220, so (300, 100) is inside it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(outside.count(), 0);

    // (60, 320) lies on the button, which covers x 20 to 120 and y 300 to 340. The one click must
    // raise both counts.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(60, 320));
    EXPECT_EQ(outside.count(), 1);
    EXPECT_EQ(window->property("presses").toInt(), 1);

    // Disabled, the monitor stays at one signal while the button counts its second click.
    monitor->setEnabled(false);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(60, 320));
    EXPECT_EQ(outside.count(), 1);
    EXPECT_EQ(window->property("presses").toInt(), 2);
}

} // namespace
} // namespace quorvel::test
