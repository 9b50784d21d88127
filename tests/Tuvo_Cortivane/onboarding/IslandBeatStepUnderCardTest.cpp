// The wizard's island pages with the coach card hanging under the real island, both windows offscreen over a
// fake screen: on a small screen and at the window's usual size the card covers none of the window's texts and
// marks (the step's headline, sentence and checklist, the header's chapters, the footer), and each stays inside
// its place and readable. A picture of the two windows as the
// screen shows them lands under test-output/.
#include "EventWait.h"
#include "FirstRunWizardView.h"
#include "TestOutput.h"
#include "WindowReadability.h"

#include "capture/island/IslandHangingPanel.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/island/QuickActionsPanelController.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "onboarding/island/IslandOnboardingCoordinator.h"
#include "onboarding/steps/SystemAudioProbe.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QRectF onScreen(QQuickItem *item)
{
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return inScene.translated(item->window()->position());
}

std::string nameOf(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    return (text.isEmpty() ? name : name + u" \""_s + text + u'"').toStdString();
}

// Every text (words and symbols) and every state mark (a dot, a ring: a small round rectangle that draws) the
// user sees under `root`, taken from its tree.
QList<QQuickItem *> shownTextsAndMarks(QQuickItem *root)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty() && item->width() > 0)
            found << item;
        else if (item->inherits("QQuickRectangle") && item->width() <= 16 && item->height() <= 16 && item->width() > 0
                 && item->property("radius").toReal() > 0)
            found << item;
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(root);
    return found;
}

// The island's coach over the wizard's own engine (as in the app, where one engine makes both).
struct CoachOverWizard
{
    explicit CoachOverWizard(QQmlEngine &engine, IslandGeometry::IslandScreen screen) : screen(screen), engine(engine)
    {
        coach = std::make_unique<IslandOnboardingCoordinator>(IslandOnboardingCoordinator::Services{
            .arguments = {u"tuvo"_s},
            .preferences = preferences,
            .island = &island,
            .coach = KeyCoach::Services{clock, preferences, nullptr, [] { return true; }, &island},
            .engine = &engine,
            .screens = [this] { return QList{this->screen}; },
            .labels = [] { return IslandOnboardingCardState::Labels{}; },
        });
        island.setServices({.makeController =
                                [this] {
                                    IslandServices services;
                                    services.onboarding = coach.get();
                                    return std::make_unique<QuickActionsPanelController>(QuickActionsPanelController::Setup{
                                        .engine = &this->engine,
                                        .preferences = &preferences,
                                        .clock = &clock,
                                        .screens = [this] { return QList{this->screen}; },
                                        .services = services,
                                        .endOnboarding = [this] { coach->end(); },
                                    });
                                },
                            .setWidgetHandling = {},
                            .startOnboarding = {}});
    }
    ~CoachOverWizard()
    {
        island.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        coach.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow *card() const { return coach->panel() ? coach->panel()->panel() : nullptr; }
    // The island grown or shrunk to what the beat keeps it at, the card hung under it with its content drawn.
    bool settled(OnboardingBeat beat) const
    {
        QuickActionsPanelController *controller = island.panelController();
        const QuickActionsWidgetState *face = controller ? controller->widget() : nullptr;
        QQuickWindow *window = card();
        if (!face || !window || !window->isVisible() || coach->activeBeat() != beat)
            return false;
        const QRectF surface = controller->surfaceFrame();
        if (face->isExpanded() != coach->pinsIslandOpen() || surface.width() != face->islandWidth()
            || (face->isExpanded() && surface.height() < face->barHeight()))
            return false;
        const std::optional<QPointF> anchor = controller->anchorBelowIsland();
        if (!anchor || window->geometry() != IslandHangingPanel::frameFor(*anchor, window->size(), true, {screen}).toRect())
            return false;
        // Drawn: some words on its dark ground.
        const QImage drawn = window->grabWindow();
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2)
                if (qGray(drawn.pixel(x, y)) > 160)
                    return true;
        return false;
    }

    IslandGeometry::IslandScreen screen;
    QQmlEngine &engine;
    InMemoryPreferences preferences;
    ManualClock clock;
    QuickActionsCoordinator island{nullptr};
    std::unique_ptr<IslandOnboardingCoordinator> coach;
};

TEST(IslandBeatStepUnderCardTest, TheCardCoversNoneOfTheWizardsTextsOrChips)
{
    struct Case
    {
        const char *name;
        QRect screen;
        QRect window;
    };
    const Case cases[] = {
        {"900x600", QRect(0, 0, 900, 600), QRect(0, 0, 900, 600)},
        {"usual-size", QRect(0, 0, 1440, 900), QRect(170, 90, 1100, 720)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WizardView view;
        view.f.setPermissions(true, true);
        CoachOverWizard coach(view.harness.engine(), IslandGeometry::IslandScreen{QRectF(c.screen), QRectF(c.screen)});
        view.f.islandCoach = coach.coach.get();
        coach.island.show();
        ASSERT_TRUE(waitUntil([&] { return coach.coach->isAvailable(); }));
        ASSERT_TRUE(view.load());
        QQuickWindow *window = view.harness.window();
        window->setGeometry(c.window);
        QCoreApplication::processEvents();

        int pages = 0;
        for (int index = 0; index <= view.wizard->lastIndex(); ++index) {
            view.wizard->state()->setIndex(index);
            const std::optional<OnboardingBeat> beat = view.wizard->state()->currentStep().beat();
            if (!beat)
                continue;
            ++pages;
            const QString page = rawValue(*beat);
            SCOPED_TRACE(page.toStdString());
            ASSERT_TRUE(waitUntil([&] { return coach.settled(*beat); })) << "the coach hangs its card for the page's beat";
            QQuickItem *headline = nullptr;
            QQuickItem *checklist = nullptr;
            // The card measures its content and the page lays out again once it hears where the card now is.
            EXPECT_TRUE(waitUntil([&] {
                (void)window->grabWindow();
                (void)coach.card()->grabWindow();
                headline = view.harness.findVisualItem(u"islandStepHeadline"_s);
                checklist = view.harness.findVisualItem(u"islandStepChecklist"_s);
                return headline && checklist && headline->isVisible()
                       && !onScreen(headline).intersects(QRectF(coach.card()->geometry()));
            }, 3000))
                << "the card at " << coach.card()->geometry().y() << "+" << coach.card()->height() << " covers the headline at "
                << (headline ? onScreen(headline).y() : -1);
            ASSERT_TRUE(headline && checklist);

            const QRectF card(coach.card()->geometry());
            const QRectF shown(window->geometry());
            QQuickItem *step = view.harness.findVisualItem(u"islandBeatStep"_s);
            ASSERT_TRUE(step);
            const QRectF pageArea = onScreen(step);
            QQuickItem *pointer = view.harness.findVisualItem(u"islandStepPointer"_s);
            ASSERT_TRUE(pointer);
            qsizetype rows = 0;
            for (QQuickItem *row : checklist->childItems())
                rows += row->isVisible() && row->height() > 0;
            EXPECT_EQ(rows, qsizetype(allOnboardingBeats().size())) << "a chip per beat";
            // Everything the window shows in words or marks, wherever in the window: the step's texts, the
            // header's title and chapters, the footer's buttons.
            const QList<QQuickItem *> seenItems = shownTextsAndMarks(window->contentItem());
            EXPECT_GE(seenItems.size(), qsizetype(3 + 2 * allOnboardingBeats().size()));
            EXPECT_TRUE(seenItems.contains(headline) && seenItems.contains(pointer));
            QQuickItem *wizardCard = view.harness.findVisualItem(u"firstRunWizardCard"_s);
            ASSERT_TRUE(wizardCard);
            for (QQuickItem *item : std::as_const(seenItems)) {
                const QRectF at = onScreen(item);
                EXPECT_FALSE(at.intersects(card)) << nameOf(item) << " at " << at.x() << "," << at.y() << " under the card "
                                                  << card.x() << "," << card.y() << "+" << card.width() << "x" << card.height();
                const QRectF within = step->isAncestorOf(item) ? pageArea : onScreen(wizardCard);
                EXPECT_TRUE(within.contains(at)) << nameOf(item) << " runs out of its place at " << at.bottom() << " past "
                                                 << within.bottom();
            }
            const QImage grab = window->grabWindow();
            EXPECT_EQ(WindowReadability::belowTextContrast(step, grab), QStringList());

            // The screen as the user sees it: the card over the wizard.
            QImage seen(c.screen.size(), QImage::Format_RGB32);
            seen.fill(Qt::black);
            {
                QPainter painter(&seen);
                painter.drawImage(shown.topLeft(), grab.scaled(window->size()));
                painter.drawImage(card.topLeft(), coach.card()->grabWindow().scaled(coach.card()->size()));
            }
            const QString folder = testOutputFolder();
            seen.save(QDir(folder).filePath(u"island-page-under-card-%1-%2.png"_s.arg(QString::fromLatin1(c.name), page)));
        }
        EXPECT_EQ(pages, qsizetype(allOnboardingBeats().size())) << "a page per beat";
        view.wizard->state()->setIndex(0);
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace quorvel::test
