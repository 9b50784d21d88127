/*
 * Drives the polish and link-save coordinators through their demonstration states and checks the
 * cards that come on screen. Each coordinator asks for its card through the presentHUD and hideHUD
 * callbacks, which the fixture ties to a real HUD controller building its panel in the harness's
 * QML engine. A test puts a coordinator in a state, adopts the resulting panel into the harness,
 * then finds items by object name and reads their text. Stacking is checked last, by changing what
 * the controllers' callbacks answer and showing the cards again.
 */
#include "ManualClock.h"
#include "QmlHarness.h"

#include "DictationHUDController.h"
#include "LinkSaveCoordinator.h"
#include "LinkSaveHUDController.h"
#include "PolishHUDController.h"
#include "dictation/PolishCoordinator.h"
#include "shell/FloatingPanel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test::polishcards {
namespace {

// Both cards in every demonstration state, offscreen, stacked as they would be on the screen.
class PolishAndLinkSaveHUDTest : public ::testing::Test
{
protected:
    PolishAndLinkSaveHUDTest()
    {
        // These callbacks use polishHud, which is declared after the coordinator; configuring in
        // the constructor body means every member already exists by then.
        PolishCoordinator::Services polishServices;
        polishServices.presentHUD = [this] { polishHud.show(); };
        polishServices.hideHUD = [this] { polishHud.hide(); };
        polishServices.clock = &clock;
        polishServices.isAuthenticated = [] { return true; };
        polishServices.isTrusted = [] { return false; };
        // English (United States) groups digits with commas, as in the "14,203" and "12,000" the
        // error case expects; the machine's own locale might group them otherwise.
        polishServices.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        polish.configure(std::move(polishServices));

        LinkSaveCoordinator::Services linkServices;
        linkServices.presentHUD = [this] { linkHud.show(); };
        linkServices.hideHUD = [this] { linkHud.hide(); };
        linkServices.shortcutText = [] { return u"Meta+Shift+S"_s; };
        linkServices.clock = &clock;
        links.configure(std::move(linkServices));
    }

    // Hands the window to the harness only once it is exposed, because item lookups and grabs go
    // through the harness. A null window skips the wait and is returned as null, so the caller's
    // ASSERT_TRUE reports a card that never came.
    QQuickWindow *adopt(QQuickWindow *window)
    {
        if (window && QTest::qWaitForWindowExposed(window))
            harness.adopt(window);
        return window;
    }
    // Gives an empty string for an item that is missing or hidden, so a match with non-empty text
    // also proves the item is visible.
    QString textOf(const char *name) const
    {
        QQuickItem *found = harness.findItem(QString::fromLatin1(name));
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }

    // The order of these members matters: the HUD controllers take the addresses of the engine and
    // the coordinators, so they are built after them and, as members are destroyed in reverse, go
    // before them.
    ManualClock clock;
    QmlHarness harness;
    PolishCoordinator polish;
    LinkSaveCoordinator links;
    // Read by both controllers through a callback, so a test can flip it at any time and the next
    // question gets the new answer.
    bool dictating = false;
    int enableClicks = 0;
    // An empty optional stands for a window whose paste keys are not known.
    std::optional<PasteChord> copiedChord = PasteChord::ctrlV;
    PolishHUDController polishHud{PolishHUDController::Setup{
        .engine = &harness.engine(),
        .coordinator = &polish,
        .islandVisible = [] { return false; },
        .dictationShowing = [this] { return dictating; },
        .openAccessibilitySettings = [this] { ++enableClicks; },
        .copiedPasteChord = [this] { return copiedChord; },
    }};
    // Here polishShowing comes from the real polish coordinator: any phase but idle counts as a
    // showing card.
    LinkSaveHUDController linkHud{LinkSaveHUDController::Setup{
        .engine = &harness.engine(),
        .coordinator = &links,
        .islandVisible = [] { return false; },
        .dictationShowing = [this] { return dictating; },
        .polishShowing = [this] { return polish.phase() != PolishCoordinator::Phase::idle; },
    }};
};

TEST_F(PolishAndLinkSaveHUDTest, EveryPolishDemoStateHasItsCard)
{
    struct Case
    {
        const char *state;
        const char *row;
        const char *textItem;
        QString text;
    };
    const QList<Case> cases{
        {"polishing", "workingRow", "workingText", u"Polishing…"_s},
        {"inserting", "workingRow", "workingText", u"Inserting…"_s},
        {"success", "successRow", "preview", u"Thanks for the call today. I've attached the revised proposal and"_s},
        {"clean", "cleanRow", "cleanText", u"Already clean — nothing to change"_s},
        {"copied", "copiedRow", "headline", u"App changed — copied instead"_s},
        {"error", "errorRow", "failureMessage", u"That's 14,203 characters — Polish handles up to 12,000 at a time."_s},
    };
    for (const Case &c : cases) {
        // States follow one another without a dismissal, so a new demonstration must take over
        // from the card before it; the panel is therefore asked for again on each pass.
        ASSERT_TRUE(polish.runDemo({u"--demo-polish"_s, QString::fromLatin1(c.state)}, {})) << c.state;
        QQuickWindow *panel = adopt(polishHud.panel());
        ASSERT_TRUE(panel) << c.state;
        EXPECT_EQ(panel->size(), QSize(360, 76));
        EXPECT_TRUE(harness.findItem(QString::fromLatin1(c.row))->isVisible()) << c.state;
        EXPECT_EQ(textOf(c.textItem), c.text) << c.state;
        harness.saveGrab(u"polish-hud-"_s + QString::fromLatin1(c.state));
    }
    // The line under a copy names the keys of the window the text was meant for, if they are known.
    for (const auto &[chord, hint] : {std::pair{std::optional(PasteChord::ctrlV), u"Press Ctrl+V to paste the polished text"_s},
                                      std::pair{std::optional(PasteChord::shiftInsert), u"Press Shift+Insert to paste the polished text"_s},
                                      std::pair{std::optional<PasteChord>(), u"Paste the polished text with the terminal's own keys"_s}}) {
        // Set before the demonstration runs, so that the card finds this chord when it asks.
        copiedChord = chord;
        ASSERT_TRUE(polish.runDemo({u"--demo-polish"_s, u"copied"_s}, {}));
        ASSERT_TRUE(adopt(polishHud.panel()));
        EXPECT_EQ(textOf("pasteHint"), hint);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(polishHud.panel()->position(), FloatingPanel::bottomCentre(area, QSize(360, 76), 32));
    // Changing the flag notifies nobody, so the demonstration is run again before the position is
    // compared. The offset then grows from 32 to 32 + 92 = 124.
    dictating = true;
    polish.runDemo({u"--demo-polish"_s, u"polishing"_s}, {});
    EXPECT_EQ(polishHud.panel()->position(), FloatingPanel::bottomCentre(area, QSize(360, 76), 32 + 92))
        << "one step above a dictation's card";
}

TEST_F(PolishAndLinkSaveHUDTest, TheMissingKeysErrorOffersTheSetupSheet)
{
    // A real call, not a demonstration: with the fixture's services answering signed in but not
    // trusted, it ends in the X11 message.
    polish.polishSelection();
    QQuickWindow *panel = adopt(polishHud.panel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(textOf("failureMessage"), u"Polish needs an X11 session to read the selection."_s);
    QQuickItem *button = harness.findItem(u"enableAutoInsert"_s);
    ASSERT_TRUE(button && button->isVisible());
    harness.saveGrab(u"polish-hud-error-no-x11"_s);
    // Emits the button's signal directly, with no mouse event, so the outcome does not hinge on
    // pointer position or window focus.
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(enableClicks, 1);
    EXPECT_EQ(polish.phase(), PolishCoordinator::Phase::idle) << "the card goes at the click";
    EXPECT_FALSE(polishHud.panel());
    // Objects released with deleteLater() wait for an event loop, and none runs after this point
    // in the test, so their deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PolishAndLinkSaveHUDTest, EveryLinkSaveDemoStateHasItsCard)
{
    // An empty subtitle means that no visible subtitle may show any text, which textOf() reports
    // the same way for a hidden item and an absent one.
    struct Case
    {
        const char *state;
        const char *textItem;
        QString text;
        QString subtitle;
    };
    const QList<Case> cases{
        {"saving", "workingText", u"Saving tiktok.com…"_s, {}},
        {"saved", "title", u"Saved to Tuvo"_s, u"Reading and summarizing tiktok.com"_s},
        {"already", "title", u"Already saved"_s, u"tiktok.com is in your Notes"_s},
        {"error", "failureMessage", u"Copy a link or chat messages first, then press Meta+Shift+S."_s, {}},
        {"importing", "workingText", u"Saving the chat…"_s, {}},
        {"chatAdded", "title", u"Added 12 messages"_s, u"to Family group"_s},
        {"chatCreated", "title", u"New chat note"_s, u"Reading the conversation"_s},
        {"chatUpToDate", "title", u"Up to date"_s, u"No new messages in Family group"_s},
    };
    for (const Case &c : cases) {
        // This argument list begins with the program's name, while the one for runDemo() begins at
        // the flag.
        ASSERT_TRUE(links.runLaunchProbe({u"tuvo-cortivane"_s, u"--demo-link-save"_s, QString::fromLatin1(c.state)}, {})) << c.state;
        ASSERT_TRUE(adopt(linkHud.panel())) << c.state;
        EXPECT_EQ(textOf(c.textItem), c.text) << c.state;
        EXPECT_EQ(textOf("subtitle"), c.subtitle) << c.state;
        harness.saveGrab(u"link-save-hud-"_s + QString::fromLatin1(c.state));
    }

    // Stacked above the dictation and polish cards while they show.
    EXPECT_EQ(linkHud.bottomOffset(), 32);
    dictating = true;
    // Takes the polish coordinator out of idle, which is what makes polishShowing answer true.
    polish.runDemo({u"--demo-polish"_s, u"polishing"_s}, {});
    links.runLaunchProbe({u"tuvo-cortivane"_s, u"--demo-link-save"_s, u"saving"_s}, {});
    // One step of 92 for each card below: 32 + 92 + 92 = 216. The polish card sits at 124 and is
    // 76 high, so it ends at 200 and leaves a gap of 16.
    EXPECT_EQ(linkHud.bottomOffset(), 32 + 92 + 92);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(linkHud.panel()->position(), FloatingPanel::bottomCentre(area, QSize(360, 76), 216));
    links.dismiss();
    EXPECT_FALSE(linkHud.panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace quorvel::test::polishcards
