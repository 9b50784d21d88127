/*
 * Shows the recording consent alert in a real window and answers it with a single key press. The
 * fixture installs a presenter on the gate that builds the alert and hands it the gate's accept
 * and decline actions. The test then gates an action, waits for the sheet to open and sends the
 * key. Return must run the action and leave the gate acknowledged, Escape must do neither, and the
 * window must go away after both.
 */
#include "QmlHarness.h"

#include "RecordingConsentAlert.h"
#include "capture/RecordingConsentGate.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The gate asks through the alert, as start-up installs it; each case answers with one key.
class RecordingConsentAlertTest : public ::testing::TestWithParam<std::pair<Qt::Key, bool>>
{
protected:
    void SetUp() override
    {
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
        gate.installPresenter([this](RecordingConsentGate::Action accept, RecordingConsentGate::Action decline) {
            alert = RecordingConsentAlert::present(harness.engine(), nullptr, std::move(accept), std::move(decline));
        });
    }

    QmlHarness harness;
    InMemoryPreferences preferences;
    RecordingConsentGate gate{preferences};
    // Becomes null when the window is destroyed, so the last check of the test proves deletion and
    // not mere hiding.
    QPointer<QQuickWindow> alert;
    int started = 0;
};

TEST_P(RecordingConsentAlertTest, OneKeyAnswersAndTheWindowCloses)
{
    const auto [key, accepts] = GetParam();
    gate.gate([this] { ++started; });
    ASSERT_TRUE(alert) << "no alert window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert.data()));
    EXPECT_EQ(alert->modality(), Qt::ApplicationModal);
    EXPECT_EQ(alert->title(), QStringLiteral("Everyone in the room gets recorded"));
    // An exposed window is not enough: the sheet inside it sets `opened` in its own time, and the
    // key is meant for an open sheet.
    ASSERT_TRUE(test::waitUntil([this] {
        QObject *sheet = alert->findChild<QObject *>(QStringLiteral("recordingConsentSheet"));
        return sheet && sheet->property("opened").toBool();
    }, 5000));
    // The picture has to be taken before the key closes the window. One case takes it, so it is
    // written once per run.
    if (key == Qt::Key_Escape) {
        harness.adopt(alert);
        harness.saveGrab(QStringLiteral("recording-consent-alert"));
    }
    QTest::keyClick(alert.data(), key);
    EXPECT_EQ(started, accepts ? 1 : 0);
    EXPECT_EQ(gate.hasAcknowledged(), accepts);
    EXPECT_FALSE(gate.hasPendingAction());
    EXPECT_TRUE(test::waitUntil([this] { return alert.isNull(); }, 5000)) << "the alert window stays";
}

// The bool is both the expected answer and the source of the name: (Key_Return, true) runs as
// "Return", (Key_Escape, false) as "Escape".
INSTANTIATE_TEST_SUITE_P(Keys, RecordingConsentAlertTest,
                         ::testing::Values(std::pair(Qt::Key_Escape, false), std::pair(Qt::Key_Return, true)),
                         [](const auto &info) { return info.param.second ? std::string("Return") : std::string("Escape"); });

} // namespace
} // namespace quorvel::test
