/*
 * Drives the analytics consent sheet in a real QML window and records which answer it hands back.
 * The fixture builds the prompt state over in-memory preferences, with callbacks that append to a
 * list. A test opens the sheet first, answers by key or by button, waits for it to close and then
 * compares the list and, in two cases, the stored flag.
 */
#include "EventWait.h"
#include "QmlHarness.h"

#include "shell/FirstRunPromptKeys.h"
#include "preferences/InMemoryPreferences.h"
#include "settings/privacy/AnalyticsConsentPromptState.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

struct ConsentPromptFixture
{
    InMemoryPreferences defaults;
    // Read through the lambda when the state asks for it, so a test can set it after the fixture
    // is built. Empty stands for signed out.
    std::optional<QString> signedIn;
    QStringList answers; // "grant:<id>" or "revoke"
    AnalyticsConsentPromptState state{{defaults, [this] { return signedIn; },
                                       [this](std::optional<QString> id) { answers.append(u"grant:"_s + id.value_or(u"none"_s)); },
                                       [this] { answers.append(u"revoke"_s); }}};

    // Declared after the state, so the window goes first and the sheet never points at a destroyed
    // state.
    QmlHarness harness;
    QObject *sheet = nullptr;

    bool open()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Settings\nimport TuvoCortivane.Appearance\nimport QtQuick\n"
                           "Window { width: 560; height: 520; visible: true;"
                           " color: Palette.window; property alias sheet: consentSheet;"
                           " AnalyticsConsentPrompt { id: consentSheet } }");
        // If the load left the harness without a window, wait for the engine to create its root
        // object and adopt the last one.
        if (!harness.window() && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        if (!harness.window() || !QTest::qWaitForWindowExposed(harness.window()))
            return false;
        sheet = harness.window()->property("sheet").value<QObject *>();
        if (!sheet)
            return false;
        // Set before the sheet opens, so it never shows without a state behind it.
        sheet->setProperty("promptState", QVariant::fromValue<QObject *>(&state));
        QMetaObject::invokeMethod(sheet, "open");
        return waitUntil([&] { return sheet->property("opened").toBool(); });
    }
    bool closed() { return waitUntil([&] { return !sheet->property("visible").toBool(); }); }
};

TEST(AnalyticsConsentPromptTest, ReturnAllowsWithTheLowerCaseIdAndTheSheetCloses)
{
    ConsentPromptFixture f;
    f.signedIn = u"2b5a1c9e-0000-4000-8000-00000000000a"_s;
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.harness.findItem(u"analyticsConsentTitle"_s)->property("text").toString(), u"Help improve Tuvo"_s);
    EXPECT_EQ(f.harness.findItem(u"analyticsConsentAllow"_s)->property("text").toString(), u"Allow analytics"_s);
    EXPECT_EQ(f.harness.findItem(u"analyticsConsentNotNow"_s)->property("text").toString(), u"Not now"_s);
    EXPECT_EQ(f.harness.findItem(u"analyticsConsentFootnote"_s)->property("text").toString(),
              u"You can change this anytime in Settings."_s);
    f.harness.saveGrab(u"analytics-consent-prompt"_s);

    QTest::keyClick(f.harness.window(), Qt::Key_Return);
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.answers, QStringList{u"grant:2b5a1c9e-0000-4000-8000-00000000000a"_s});
    EXPECT_EQ(f.defaults.boolValue(FirstRunPromptKeys::analyticsConsentAnswered), true);
}

TEST(AnalyticsConsentPromptTest, EscapeIsNotNowAndRevokes)
{
    ConsentPromptFixture f;
    ASSERT_TRUE(f.open());
    QTest::keyClick(f.harness.window(), Qt::Key_Escape);
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.answers, QStringList{u"revoke"_s});
    // A refusal is stored as answered too, the same as a grant.
    EXPECT_EQ(f.defaults.boolValue(FirstRunPromptKeys::analyticsConsentAnswered), true);
}

TEST(AnalyticsConsentPromptTest, AllowingWhileSignedOutGrantsWithoutAnId)
{
    ConsentPromptFixture f;
    ASSERT_TRUE(f.open());
    // Raises the button's signal directly, with no pointer or key. No id was set, so value_or
    // turns the empty optional into "none".
    QMetaObject::invokeMethod(f.harness.findItem(u"analyticsConsentAllow"_s), "clicked");
    EXPECT_TRUE(f.closed());
    EXPECT_EQ(f.answers, QStringList{u"grant:none"_s});
}

} // namespace
} // namespace quorvel::test
