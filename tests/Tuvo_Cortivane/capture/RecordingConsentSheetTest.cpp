/*
 * Drives the consent sheet inside an ordinary application window and checks how each way of
 * answering reaches the gate. The fixture links model and gate, loads a small QML host, hands it
 * the model and gates an action, so every test starts with the sheet open and the window active.
 * The tests then answer by button or key, or click outside, and compare the sheet's visibility
 * with the gate's state and the count of started actions.
 */
#include "QmlHarness.h"

#include "capture/RecordingConsentGate.h"
#include "preferences/InMemoryPreferences.h"
#include "RecordingConsentSheetModel.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The model starts as null and is set from C++ once the window exists, so the sheet is first
// created without one. The property name must match the one SetUp writes.
const QByteArray host = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Capture

ApplicationWindow {
    width: 640
    height: 480
    visible: true
    property RecordingConsentSheetModel sheetModel: null
    RecordingConsentSheet { model: sheetModel }
}
)";

class RecordingConsentSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setGate(&gate);
        // The module's QML types are found through its qmldir in the resources, as the app does; a
        // host from a local file keeps type loading synchronous.
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
        QFile file(folder.filePath(QStringLiteral("Host.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(host);
        file.close();
        window = harness.load(QUrl::fromLocalFile(file.fileName()));
        ASSERT_NE(window, nullptr);
        window->setProperty("sheetModel", QVariant::fromValue(&model));
        // The gated action is what makes the sheet open. It adds 1 to `started` when it runs, so a
        // test that declines expects 0.
        gate.gate([this] { ++started; });
        ASSERT_TRUE(test::waitUntil([this] { return sheetVisible(); }, 5000)) << "the sheet did not open";
        // The tests send keys to this window, so it has to be active before they begin.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "the window did not become active";
    }

    bool sheetVisible() const
    {
        QObject *sheet = harness.find(QStringLiteral("recordingConsentSheet"));
        return sheet && sheet->property("opened").toBool();
    }

    // A missing item gives an empty string, so a renamed object shows up as a text mismatch
    // instead of a null dereference.
    QString text(const char *name) const
    {
        QObject *item = harness.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

    QTemporaryDir folder;
    InMemoryPreferences preferences;
    RecordingConsentGate gate{preferences};
    RecordingConsentSheetModel model;
    // Declared after the gate and the model so that it is destroyed before them, while the objects
    // its QML is bound to still exist.
    test::QmlHarness harness;
    QQuickWindow *window = nullptr;
    int started = 0;
};

} // namespace

TEST_F(RecordingConsentSheetTest, ShowsTheCopyWhileTheGateAsks)
{
    EXPECT_EQ(text("recordingConsentTitle"), RecordingConsentCopy::title);
    EXPECT_EQ(text("recordingConsentBody"), RecordingConsentCopy::body);
    EXPECT_EQ(text("recordingConsentAcknowledge"), QStringLiteral("I understand"));
    EXPECT_EQ(text("recordingConsentCancel"), QStringLiteral("Not now"));
    QObject *symbol = harness.find(QStringLiteral("recordingConsentSymbol"));
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->property("known").toBool());
    harness.saveGrab(QStringLiteral("recording-consent-sheet"));

    // Emits the button's signal directly, so the check does not depend on where the button is laid
    // out.
    QMetaObject::invokeMethod(harness.find(QStringLiteral("recordingConsentAcknowledge")), "clicked");
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(gate.hasAcknowledged());
    EXPECT_TRUE(test::waitUntil([this] { return !sheetVisible(); }, 5000));
}

TEST_F(RecordingConsentSheetTest, EscapeSaysNotNowAndReturnSaysIUnderstand)
{
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(gate.hasAcknowledged());
    EXPECT_FALSE(gate.isPresenting());
    ASSERT_TRUE(test::waitUntil([this] { return !sheetVisible(); }, 5000));

    // Declining left the gate unacknowledged, so it asks again. Adding 10 tells the two actions
    // apart: had the declined one from SetUp run as well, the total would be 11.
    gate.gate([this] { started += 10; });
    ASSERT_TRUE(test::waitUntil([this] { return sheetVisible(); }, 5000));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(started, 10);
    EXPECT_TRUE(gate.hasAcknowledged());
}

TEST_F(RecordingConsentSheetTest, OutsideClicksDoNotDismiss)
{
    // The point (5, 5) is in the corner of the 640 by 480 window, away from the sheet. Events are
    // processed before the check so that a dismissal set off by the click would have a chance to
    // show.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetVisible());
    EXPECT_TRUE(gate.isPresenting());
    // Answering through the button afterwards shows that the gate was still waiting for a reply
    // after the outside click.
    QMetaObject::invokeMethod(harness.find(QStringLiteral("recordingConsentCancel")), "clicked");
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(gate.isPresenting());
}
