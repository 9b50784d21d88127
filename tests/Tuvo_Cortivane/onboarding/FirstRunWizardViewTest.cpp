#include "EventWait.h"
#include "FirstRunWizardView.h"
#include "IdleFrames.h"
#include "QmlHarness.h"

#include "AppAppearance.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(FirstRunWizardViewTest, EveryStepShowsInTheCardWithItsFooter)
{
    WizardView view;
    view.f.setPermissions(false, false);
    ASSERT_TRUE(view.load());
    QQuickItem *card = view.harness.findVisualItem(u"firstRunWizardCard"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 680);
    EXPECT_EQ(card->height(), 560);
    for (int index = 0; index <= view.wizard->lastIndex(); ++index) {
        view.wizard->state()->setIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.text(u"firstRunWizardSecondary"_s), view.wizard->secondaryTitle()) << index;
        EXPECT_EQ(view.text(u"firstRunWizardFinish"_s), view.wizard->primaryTitle()) << index;
        QQuickItem *content = view.harness.findVisualItem(u"firstRunWizardContent"_s);
        ASSERT_TRUE(content);
        QQuickItem *rail = view.harness.findVisualItem(u"firstRunRail"_s);
        ASSERT_TRUE(rail);
        EXPECT_TRUE(rail->isVisible());
        view.harness.saveGrab(u"first-run-step-%1"_s.arg(index, 2, 10, QLatin1Char('0')));
    }
}

// A first run left open on any step (the island's among them) draws nothing once its animations are done; a suite
// of its own, since it waits out each step's animations.
TEST(FirstRunWizardIdleTest, AStepLeftAloneDrawsNoFrame)
{
    WizardView view;
    view.f.setPermissions(true, true);
    ASSERT_TRUE(view.load());
    QQuickWindow *window = view.harness.window();
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    for (int index = 0; index <= view.wizard->lastIndex(); ++index) {
        view.wizard->state()->setIndex(index);
        // Three seconds show any animation that loops; none of these pauses longer between its frames.
        const IdleFrames idle = framesWhileIdle(window, 3000);
        EXPECT_TRUE(idle.settled) << "step " << index;
        EXPECT_EQ(idle.drawn, 0) << "step " << index << ": " << idle.running.join(u", ").toStdString();
        EXPECT_LT(idle.processorShare, 0.1) << "step " << index << " keeps the processor busy (a ceiling against a busy "
                                                                     "timer: an idle step takes under 1 % of a core)";
    }
}

TEST(FirstRunWizardViewTest, TheSkipNoticeListsWhatIsMissingAndReturnSetsUp)
{
    WizardView view;
    view.f.setPermissions(true, false);
    view.f.shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Ctrl+Alt+D"_s));
    view.f.shortcuts.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Ctrl+Alt+N"_s));
    view.f.trust.trusted = false;
    view.f.setup.refresh();
    ASSERT_TRUE(view.load({u"--wizard-step"_s, u"4"_s, u"--wizard-skipped"_s}));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.harness.findVisualItem(u"firstRunSkipNotice"_s));
    ASSERT_TRUE(view.harness.findVisualItem(u"firstRunRail"_s));
    EXPECT_FALSE(view.harness.findVisualItem(u"firstRunRail"_s)->isVisible()) << "no rail over the notice";
    EXPECT_TRUE(view.harness.findVisualItem(u"firstRunSkipNoticeRow_accessibility"_s));
    EXPECT_TRUE(view.harness.findVisualItem(u"firstRunSkipNoticeRow_microphone"_s));
    EXPECT_EQ(view.text(u"firstRunWizardSecondary"_s), u"Skip anyway"_s);
    EXPECT_EQ(view.text(u"firstRunWizardFinish"_s), u"Set up now"_s);
    view.harness.saveGrab(u"first-run-skip-notice"_s);

    QTest::keyClick(view.harness.window(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.wizard->showingSkipNotice());
    EXPECT_EQ(view.wizard->index(), 4);
    // "Later" is a quiet link: Return does nothing there.
    EXPECT_TRUE(view.wizard->primaryIsLink());
    QTest::keyClick(view.harness.window(), Qt::Key_Return);
    EXPECT_EQ(view.wizard->index(), 4);

    view.wizard->state()->setIndex(12);
    QCoreApplication::processEvents();
    // The earlier step's view (whose Return button would make the key ambiguous) goes as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<QQuickWindow> window = view.harness.window();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view.finishes, 1) << "Return starts using Tuvo on the last step";
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << "the presenter is told after the close";
}

// "Skip" in the footer is a link: after Tab it keeps its own text and background and gains a ring in the
// highlight colour at its edge, in both appearances (the style's flat button filled itself black there).
TEST(FirstRunWizardViewTest, AFocusedLinkKeepsItsColoursAndShowsItsRing)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const bool dark = look == ColorAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.setForced(look);
        WizardView view;
        view.f.setPermissions(true, true);
        ASSERT_TRUE(view.load());
        int index = 0;
        for (; index <= view.wizard->lastIndex(); ++index) {
            view.wizard->state()->setIndex(index);
            QCoreApplication::processEvents();
            if (view.wizard->primaryTitle() == u"Skip" && view.wizard->secondaryTitle() == u"Back")
                break;
        }
        ASSERT_LE(index, view.wizard->lastIndex()) << "a step with Back and Skip";
        QQuickItem *skip = view.harness.findVisualItem(u"firstRunWizardFinish"_s);
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->property("text").toString(), u"Skip"_s);
        ASSERT_TRUE(skip->isVisible());

        const QImage before = view.harness.grabOf(skip);
        QQuickWindow *window = view.harness.window();
        window->requestActivate();
        for (int press = 0; press < 40 && !skip->hasActiveFocus(); ++press)
            QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(skip->hasActiveFocus()) << "Tab reaches Skip";
        EXPECT_TRUE(skip->property("visualFocus").toBool());
        QCoreApplication::processEvents();
        const QImage after = view.harness.grabOf(skip);
        ASSERT_EQ(before.size(), after.size());
        view.harness.saveGrab(dark ? u"first-run-skip-focused-dark"_s : u"first-run-skip-focused"_s);

        // Inside the ring nothing changes: the same text on the same background; the ring is the highlight.
        const FocusChange change = focusChange(before, after);
        EXPECT_GT(change.inside, 100);
        EXPECT_EQ(change.changedInside, 0) << "the focused link keeps its colours";
        const QColor highlight = skip->property("palette").value<QObject *>()->property("highlight").value<QColor>();
        EXPECT_LT(colourDistance(change.topEdgeAfter, highlight), 60)
            << change.topEdgeAfter.name().toStdString() << " vs " << highlight.name().toStdString();
        EXPECT_GT(colourDistance(change.topEdgeBefore, highlight), 60) << "no ring before the focus";
    }
    appearance.setForced(forcedBefore);
}

} // namespace
} // namespace quorvel::test
