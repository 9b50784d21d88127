#include "EventWait.h"
#include "FirstRunWizardView.h"
#include "IdleFrames.h"
#include "ListWalk.h"
#include "QmlHarness.h"
#include "WalkItems.h"

#include "AppAppearance.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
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
    EXPECT_EQ(view.text(u"firstRunSkipNoticeTitle"_s), u"Tuvo won't be able to hear you yet"_s);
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

// Shown with nothing left to give (every permission granted while it showed), the notice says so, under a headline
// that says so too, and lists nothing.
TEST(FirstRunWizardViewTest, TheSkipNoticeWithNothingMissingSaysSo)
{
    WizardView view;
    view.f.setPermissions(true, true);
    view.f.setup.refresh();
    ASSERT_TRUE(view.load({u"--wizard-step"_s, u"4"_s, u"--wizard-skipped"_s}));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.harness.findVisualItem(u"firstRunSkipNotice"_s));
    EXPECT_EQ(view.text(u"firstRunSkipNoticeMessage"_s), u"Nothing is missing: every permission is given."_s);
    EXPECT_EQ(view.text(u"firstRunSkipNoticeTitle"_s), u"Tuvo can hear you now"_s) << "a headline the message contradicts";
    EXPECT_FALSE(view.harness.findVisualItem(u"firstRunSkipNoticeRow_accessibility"_s));
    EXPECT_FALSE(view.harness.findVisualItem(u"firstRunSkipNoticeRow_microphone"_s));
    view.harness.saveGrab(u"first-run-skip-notice-nothing-missing"_s);
}

// A question's options are a list the keys walk, as the app's walk walks every list: Tab reaches them with a
// ring on the option that holds the keyboard, the arrows move that ring from option to option, and Return
// chooses the option it is on; in both appearances.
TEST(FirstRunWizardViewTest, TheQuestionStepShowsTheOptionThatHoldsTheKeyboardAndTheArrowsMoveIt)
{
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        SCOPED_TRACE(look == ColorAppearance::dark ? "dark" : "light");
        appearance.setForced(look);
        WizardView view;
        view.f.setPermissions(true, true);
        ASSERT_TRUE(view.load());
        int index = 0;
        while (index <= view.wizard->lastIndex() && view.wizard->stepView() != u"question") {
            ++index;
            view.wizard->state()->setIndex(index);
        }
        ASSERT_EQ(view.wizard->stepView(), u"question"_s);
        QCoreApplication::processEvents();
        QQuickWindow *window = view.harness.window();
        window->requestActivate();
        ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
        QList<walk::FoundList> lists = walk::listsIn(window);
        const auto options = std::find_if(lists.begin(), lists.end(), [](const walk::FoundList &found) {
            return found.place.contains(u"questionOptions"_s);
        });
        ASSERT_NE(options, lists.end()) << "the options are a list the walk finds";
        EXPECT_EQ(walk::walkListKeys(window, *options), QStringList());

        // Return on the option the keyboard holds chooses it.
        QQuickItem *first = options->rows.isEmpty() ? nullptr : options->rows.first().data();
        ASSERT_NE(first, nullptr);
        first->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Down);
        QPointer<QQuickItem> second = options->rows.size() > 1 ? options->rows.at(1).data() : nullptr;
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->hasActiveFocus()) << "Down moves the keyboard to the next option";
        view.harness.saveGrab(look == ColorAppearance::dark ? u"first-run-question-keys-dark"_s : u"first-run-question-keys"_s);
        QTest::keyClick(window, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_FALSE(second.isNull()) << "a choice keeps the option the keyboard is on";
        EXPECT_TRUE(second->property("selected").toBool()) << "Return chooses the option the keyboard is on";
        EXPECT_TRUE(second->hasActiveFocus()) << "the keyboard stays on the chosen option";
    }
    appearance.setForced(forcedBefore);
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

// What a user sees of the window (every shown item's kind, name, text, state and place) and what the wizard did
// (its step, notice, choices, answers, reports, writes and what it asked of the desktop): a control that changes
// neither did nothing.
struct WizardMoment
{
    QStringList seen;
    QStringList done;
    friend bool operator==(const WizardMoment &, const WizardMoment &) = default;
};

void seenUnder(const QQuickItem *item, QStringList &into)
{
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    const QRect place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    into << QStringLiteral("%1 %2 \"%3\" checked=%4 enabled=%5 %6,%7 %8x%9")
                .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                     item->property("text").toString(), item->property("checked").toString())
                .arg(item->isEnabled())
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height());
    for (const QQuickItem *child : item->childItems())
        seenUnder(child, into);
}

struct WizardWalk : WizardView
{
    int askedOfTheDesktop = 0;
    // The wizard's window goes once the wizard finished.
    QPointer<QQuickWindow> window;

    WizardWalk()
    {
        views.openTypingSetup = [this] { ++askedOfTheDesktop; };
        views.authorizeGoogleCalendar = [this]() -> QCoro::Task<> {
            ++askedOfTheDesktop;
            co_return;
        };
    }

    explicit WizardWalk(bool islandHere) : WizardWalk() { f.islandPossible = [islandHere] { return islandHere; }; }

    // The step to walk: an index, or the skip notice (-1).
    bool open(int step)
    {
        f.setPermissions(false, false);
        if (!(step < 0 ? load({u"--wizard-step"_s, u"4"_s, u"--wizard-skipped"_s}) : load()))
            return false;
        window = harness.window();
        if (step >= 0)
            wizard->state()->setIndex(step);
        settle();
        return true;
    }
    void settle()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // A grab lays out and draws what is pending, as a shown frame would: without it a step just opened can
        // still have its rows at their unlaid places when the next control is found and clicked.
        if (window && window->isVisible())
            window->grabWindow();
        QCoreApplication::processEvents();
    }
    // The shown buttons (of any kind: controls, mouse areas, tap handlers' items, links in a text), in tree order.
    QList<QQuickItem *> controls() const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible() || item->opacity() < 0.01)
                return;
            const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const bool button = item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea")
                                || walk::hasTapHandler(item)
                                || (item->inherits("QQuickText") && item->property("text").toString().contains(u"href"_s));
            if (item->isEnabled() && button && place.width() >= 1 && place.height() >= 1
                && QRectF(QPointF(0, 0), QSizeF(window->size())).contains(place.center()))
                found << item;
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        if (window)
            visit(window->contentItem());
        return found;
    }
    WizardMoment now() const
    {
        WizardMoment moment;
        if (window)
            seenUnder(window->contentItem(), moment.seen);
        const FirstRunState *flow = wizard->state();
        QStringList answers;
        for (auto it = flow->answers().cbegin(); it != flow->answers().cend(); ++it)
            answers << it.key() + u'=' + it.value().join(u',');
        QStringList languages(flow->additionalLanguages.cbegin(), flow->additionalLanguages.cend());
        languages.sort();
        moment.done << QStringLiteral("step %1 notice %2 closed %3 finishes %4")
                           .arg(flow->index())
                           .arg(flow->showingSkipNotice())
                           .arg(wizard->isClosed())
                           .arg(finishes)
                    << QStringLiteral("choices %1 %2 %3 %4 %5 beats %6 active %7")
                           .arg(flow->languageChoice, languages.join(u','))
                           .arg(flow->analyticsAllowed)
                           .arg(flow->launchAtLogin)
                           .arg(flow->accessibilityRequested)
                           .arg(flow->completedBeats().size())
                           .arg(flow->activeBeat() ? int(*flow->activeBeat()) : -1)
                    << u"answers "_s + answers.join(u';')
                    << QStringLiteral("reports %1 writes %2/%3/%4/%5/%6 opened %7 microphone checks %8 desktop %9")
                           .arg(f.analytics.calls().size())
                           .arg(f.loginItems.size())
                           .arg(f.consent.size())
                           .arg(f.merges.size())
                           .arg(f.seeds.size())
                           .arg(f.primaryLanguages.size())
                           .arg(f.openRequests.size())
                           .arg(f.microphoneChecks)
                           .arg(askedOfTheDesktop);
        return moment;
    }
};

// Every shown, enabled control of every step of the real wizard (and of its skip notice), found from the item
// tree, pressed as a user presses it on a wizard fresh at that step: each one changes what is shown or what the
// wizard did. A control that does nothing where it stands (Back on the first step) is not offered there; on a
// desktop with no island the walk starts one step later, and so does that rule.
TEST(FirstRunWizardViewTest, EveryControlOfEveryStepDoesSomething)
{
    for (const bool islandHere : {true, false}) {
        int firstIndex = 0;
        int lastIndex = 0;
        {
            WizardWalk probe(islandHere);
            ASSERT_TRUE(probe.load());
            firstIndex = probe.wizard->index();
            lastIndex = probe.wizard->lastIndex();
        }
        EXPECT_EQ(firstIndex, islandHere ? 0 : 1);
        int pressed = 0;
        for (int step = firstIndex - 1; step <= lastIndex; ++step) {
            const bool notice = step < firstIndex;
            const std::string where = (islandHere ? "" : "no island, ")
                                      + (notice ? std::string("the skip notice") : "step " + std::to_string(step));
            qsizetype count = 0;
            {
                WizardWalk listing(islandHere);
                ASSERT_TRUE(listing.open(notice ? -1 : step)) << where;
                count = listing.controls().size();
                EXPECT_GE(count, 1) << where;
            }
            for (qsizetype at = 0; at < count; ++at) {
                WizardWalk walk(islandHere);
                ASSERT_TRUE(walk.open(notice ? -1 : step)) << where;
                QQuickWindow *window = walk.window;
                const QList<QQuickItem *> controls = walk.controls();
                ASSERT_EQ(controls.size(), count) << where << ": the same step shows the same controls";
                QQuickItem *control = controls.at(at);
                const std::string what = where + ": " + walk::itemPath(control).toStdString() + " \""
                                         + walk::itemText(control).toStdString() + "\"";
                // Scrolled into view first, as the user would.
                for (QQuickItem *up = control->parentItem(); up; up = up->parentItem())
                    if (auto *content = up->property("contentItem").value<QQuickItem *>(); up->inherits("QQuickFlickable") && content) {
                        const QRectF inContent = control->mapRectToItem(content, QRectF(0, 0, control->width(), control->height()));
                        const double top = up->property("contentY").toDouble();
                        if (inContent.bottom() > top + up->height() || inContent.top() < top)
                            up->setProperty("contentY", std::max(0.0, inContent.bottom() - up->height()));
                    }
                QTest::mouseMove(window, QPoint(1, 1));
                walk.settle();
                const WizardMoment before = walk.now();
                const QPoint centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
                QTest::mouseClick(window, Qt::LeftButton, {}, centre);
                if (walk.window)
                    QTest::mouseMove(walk.window, QPoint(1, 1));
                walk.settle();
                EXPECT_FALSE(walk.now() == before) << what << " changes nothing";
                ++pressed;
            }
        }
        EXPECT_GE(pressed, lastIndex - firstIndex + 2) << "every step offers at least its way on";
    }
}

} // namespace
} // namespace quorvel::test
