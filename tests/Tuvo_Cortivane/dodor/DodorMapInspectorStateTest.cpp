/*
 * Drives the inspector's state objects against a real view model built by the shared fixture.
 * Actions such as explore, copy, retry and open go into the inspector, and the tests read the
 * result from the model, from recorded service calls, from posted notifications or from signals.
 * New explorations come back through the connection made in InspectorFixture, so the content
 * follows the model without further calls. The later tests cover hover, the disclosure, the panel
 * sizes and the choice between docked panel and popover, mostly without a model. Opening from a
 * popover is queued, so those tests must deliver posted events before they look.
 */
#include "DodorMapModelFixture.h"

#include "DodorMapInspectorPresentationState.h"
#include "EntryOpenRequest.h"
#include "DodorMapInspectorState.h"
#include "InspectorDisclosureState.h"
#include "MainWindowRequests.h"
#include "ProbeAnchorView.h"


#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace dodor_inspector_state {

// The inspector over the fixture's model, handed each new exploration as the host does.
struct InspectorFixture : DodorMapModelFixture
{
    DodorMapInspectorState inspector;
    // Both kinds of open request land in this one list, so the order between them can be checked
    // as well.
    QList<Notification> posted;

    // Loading comes first, so the inspector is connected to a filled model and receives its first
    // exploration when a test centres on something.
    InspectorFixture()
    {
        loadAll();
        inspector.setVm(model.get());
        // The inspector is the context object, so the connection ends with it and the lambda can't
        // run on a destroyed one.
        QObject::connect(model.get(), &DodorMapViewModel::explorationChanged, &inspector,
                         [this] { inspector.setExploration(model->exploration()); });
        for (const QString &name : {MainWindowRequests::openEntry, MainWindowRequests::openProject})
            centre.addObserver(name, nullptr, [this](const Notification &n) { posted.append(n); });
    }
};

TEST(DodorMapInspectorState, ExploreClearsTheSelectionAndCentresAsAUserStep)
{
    InspectorFixture f;
    QList<std::optional<QString>> focusAsked;
    f.model->onFocusRequest = [&](std::optional<QString> key) { focusAsked.append(key); };
    // Passing false asks for no focus: the list expected after explore holds just one entry, and
    // that comes from explore itself.
    f.model->centerOn(f.ids.p1, false);
    f.model->toggleDocument(f.ids.n2);
    // Without a selection at this point, the later check that explore clears it would prove
    // nothing.
    ASSERT_FALSE(f.model->selectedDocumentIds().isEmpty());

    f.inspector.explore(f.ids.t1);
    EXPECT_EQ(f.model->centerId(), f.ids.t1);
    EXPECT_TRUE(f.model->selectedDocumentIds().isEmpty());
    EXPECT_EQ(focusAsked, (QList<std::optional<QString>>{f.ids.p1})) << "the host hears of the theme's project";
    EXPECT_EQ(f.inspector.content().centerId, f.ids.t1);

    // A pair's name centres on its node and keeps the selection.
    f.model->toggleDocument(f.ids.n1);
    f.inspector.centerOnPairNode(f.ids.p2);
    EXPECT_EQ(f.model->centerId(), f.ids.p2);
    EXPECT_EQ(f.model->selectedDocumentIds(), QSet<QString>{f.ids.n1});
    // The second request comes from the pair's name, so it also counts as a step of the user,
    // though it leaves the selection alone.
    EXPECT_EQ(focusAsked.size(), 2);
}

// n2 is selected beforehand to show that copying replaces the selection with the centre n1 instead
// of adding to it.
TEST(DodorMapInspectorState, CopySelectsOnlyTheCentreAndCopiesIt)
{
    InspectorFixture f;
    f.model->centerOn(f.ids.n1, false);
    f.model->toggleDocument(f.ids.n2);
    f.inspector.copy();
    EXPECT_EQ(f.model->selectedDocumentIds(), QSet<QString>{f.ids.n1});
    ASSERT_EQ(f.entries.calls.size(), 1) << "the copy started without being waited for";
    EXPECT_EQ(std::get<0>(f.entries.calls.first()), QList<QUuid>{QUuid(f.ids.n1)});
}

TEST(DodorMapInspectorState, SwitchAndRetryGoThroughTheModel)
{
    InspectorFixture f;
    const QString far = dodorId('7', 1);
    // Both links start at n1, but only n3 lies in the other project p2, so the switch counts 1.
    // The far record is in p1 and serves the retry.
    f.noteLinks.answer = QList<DodorEntryLink>{dodorLink(f.ids.n1, f.ids.n3, 0.8, f.ids.p1, f.ids.p2),
                                               dodorLink(f.ids.n1, far, 0.7, f.ids.p1, f.ids.p1)};
    // With no answer set the card request fails, and the failure is what makes the retry button
    // appear.
    f.cards.answer.reset();
    f.loadAll(true);
    f.model->centerOn(f.ids.n1, false);
    ASSERT_TRUE(f.inspector.content().showsIncludeSwitch);
    EXPECT_EQ(f.inspector.content().includeTitle, QStringLiteral("Include other projects (1)"));
    EXPECT_TRUE(f.inspector.content().showsRetry) << "the far record's card failed";

    // Moves off the first page so that the return to page 0 can be seen when the switch changes
    // the list.
    f.model->setMapPage(1);
    QSignalSpy contentChanged(&f.inspector, &DodorMapInspectorState::contentChanged);
    f.inspector.setIncludeOtherProjects(true);
    EXPECT_TRUE(f.inspector.includeOtherProjects());
    EXPECT_EQ(f.model->mapPage(), 0);
    QStringList listed;
    for (const auto &row : f.inspector.content().items)
        listed.append(row.id);
    EXPECT_TRUE(listed.contains(f.ids.n3)) << listed.join(u',').toStdString();
    EXPECT_GT(contentChanged.count(), 0);

    // Compared with the count after retry, so the earlier requests made while loading don't
    // matter.
    const qsizetype asked = f.cards.calls.size();
    f.cards.answer = QList<EntryCard>{dodorCard(far, f.ids.p1)};
    f.inspector.retry();
    ASSERT_EQ(f.cards.calls.size(), asked + 1) << "asked again although it was tried";
    EXPECT_EQ(std::get<0>(f.cards.calls.last()), QStringList{far});
    EXPECT_FALSE(f.inspector.content().showsRetry);
}

// A popover has to close before the record opens, so leave is sent at once and the open waits in
// the event queue. A docked panel stays and opens directly.
TEST(DodorMapInspectorState, LeavingFirstOpensOnTheNextTurn)
{
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "popover" : "docked");
        InspectorFixture f;
        QStringList events;
        f.model->onOpenDocument = [&](QString id) { events.append(QStringLiteral("open ") + id); };
        QObject::connect(&f.inspector, &DodorMapInspectorState::leaveRequested, [&] { events.append(QStringLiteral("leave")); });
        f.inspector.setLeavesFirst(leaves);
        f.model->centerOn(f.ids.n1, false);

        f.inspector.openRecord();
        if (leaves) {
            EXPECT_EQ(events, QStringList{QStringLiteral("leave")});
            // No event loop runs in the test, so the queued open happens only when posted events
            // are delivered here.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(events, (QStringList{QStringLiteral("leave"), QStringLiteral("open ") + f.ids.n1}));
        } else {
            EXPECT_EQ(events, QStringList{QStringLiteral("open ") + f.ids.n1});
        }
    }
}

TEST(DodorMapInspectorState, OpensTheRightThingAndOutlivesThePopover)
{
    InspectorFixture f;
    // The centre is a category, so openProject has to find the project it belongs to and may not
    // send the category's own id.
    f.model->centerOn(f.ids.t1, false);
    f.inspector.openProject();
    f.inspector.openNode(f.ids.p2);
    f.inspector.openNode(f.ids.n3);
    f.inspector.openTask(f.ids.n2);
    ASSERT_EQ(f.posted.size(), 4);
    EXPECT_EQ(MainWindowRequests::payload(f.posted[0]).value<QUuid>(), QUuid(f.ids.p1)) << "the category's project";
    EXPECT_EQ(MainWindowRequests::payload(f.posted[1]).value<QUuid>(), QUuid(f.ids.p2));
    EXPECT_EQ(EntryOpenRequest::from(f.posted[2]), (EntryOpenRequest{QUuid(f.ids.n3), std::nullopt}));
    EXPECT_EQ(EntryOpenRequest::from(f.posted[3]), (EntryOpenRequest{QUuid(f.ids.n2), std::nullopt}));

    // Closing the popover takes its inspector with it; the open still happens.
    auto inspector = std::make_unique<DodorMapInspectorState>();
    inspector->setVm(f.model.get());
    // This second inspector is not connected to explorationChanged, so it is handed the
    // exploration by hand.
    inspector->setExploration(f.model->exploration());
    inspector->setLeavesFirst(true);
    // Destroys the inspector while its own signal is being sent. After that, openNode may not
    // touch its members, and the queued open must hold what it needs outside the object.
    QObject::connect(inspector.get(), &DodorMapInspectorState::leaveRequested, [&] { inspector.reset(); });
    inspector->openNode(f.ids.n1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(f.posted.size(), 5);
    EXPECT_EQ(EntryOpenRequest::from(f.posted[4]), (EntryOpenRequest{QUuid(f.ids.n1), std::nullopt}));
}

// The key changes when the centre does. Setting the page or the selection may not change it, since
// the key stands for the scroll position's identity.
TEST(DodorMapInspectorState, ScrollIdentityFollowsOnlyTheCentre)
{
    InspectorFixture f;
    QSignalSpy keys(&f.inspector, &DodorMapInspectorState::centerKeyChanged);
    f.model->centerOn(f.ids.p1, false);
    f.model->setMapPage(0);
    f.model->toggleDocument(f.ids.n1);
    EXPECT_EQ(keys.count(), 1);
    f.model->centerOn(f.ids.t1, false);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(f.inspector.centerKey(), f.ids.t1);
}

// Moves the rows up by the given amount while the viewport stays at y 200 to 500. Unscrolled, a
// covers 220 to 260, b 260 to 300 and the pair 300 to 330; scrolled by 40, a starts at 180, above
// the visible list.
InspectorHoverFrames::Value layout(qreal scrolled)
{
    return {{QStringLiteral("viewport"), {std::nullopt, QRectF(0, 200, 292, 300)}},
            {QStringLiteral("row:a"), {QStringLiteral("a"), QRectF(18, 220 - scrolled, 256, 40)}},
            {QStringLiteral("row:b"), {QStringLiteral("b"), QRectF(18, 260 - scrolled, 256, 40)}},
            {QStringLiteral("pair:s→t"), {QStringLiteral("s"), QRectF(18, 300 - scrolled, 256, 30)}}};
}

// The hit is worked out again after a pointer move and after new frames, but the signal is sent
// only if the resulting id differs from the last.
TEST(DodorMapInspectorState, HoverWritesTheHostOnlyWhenTheNodeChanges)
{
    DodorMapInspectorState inspector;
    QStringList writes;
    QObject::connect(&inspector, &DodorMapInspectorState::hoveredNodeIdChanged,
                     [&] { writes.append(inspector.hoveredNodeId()); });
    inspector.applyFrames(layout(0));
    inspector.applyPointer(QPointF(40, 225));
    inspector.applyPointer(QPointF(60, 230));
    inspector.applyPointer(QPointF(80, 255));
    EXPECT_EQ(writes, QStringList{QStringLiteral("a")}) << "moving within one row writes once";

    inspector.applyPointer(QPointF(80, 310));
    EXPECT_EQ(writes.last(), QStringLiteral("s")) << "a pair row stands for its source";
    inspector.applyPointer(QPointF(80, 400));
    EXPECT_EQ(writes.last(), QString()) << "a standalone task row reports nothing";

    // Scrolling under a still pointer: the node under it changes with the frames.
    inspector.applyPointer(QPointF(80, 265));
    EXPECT_EQ(writes.last(), QStringLiteral("b"));
    // The pointer stays at y 265. That was in b, and after the shift the pair covers 260 to 290,
    // so the id becomes s without a pointer event.
    inspector.applyFrames(layout(40));
    EXPECT_EQ(writes.last(), QStringLiteral("s"));
    const qsizetype before = writes.size();
    inspector.applyFrames(layout(40));
    EXPECT_EQ(writes.size(), before) << "the same frames change nothing";

    // Row a now covers 180 to 220 and so includes y 190, but the visible list starts at 200.
    inspector.applyPointer(QPointF(80, 190));
    EXPECT_EQ(writes.last(), QString()) << "over the header a row scrolled up is not hit";
    inspector.applyPointer(QPointF(80, 265));
    inspector.endPointer();
    EXPECT_EQ(writes.last(), QString()) << "leaving the column clears";

    // The frames outlive the pointer's leaving, so coming back to the same point hits s again
    // without a new layout.
    inspector.applyPointer(QPointF(80, 265));
    ASSERT_EQ(inspector.hoveredNodeId(), QStringLiteral("s"));
    inspector.clearHover();
    EXPECT_EQ(inspector.hoveredNodeId(), QString()) << "the inspector going away clears";
    const qsizetype cleared = writes.size();
    // Clearing twice sends nothing the second time, as the id is already empty.
    inspector.clearHover();
    EXPECT_EQ(writes.size(), cleared);
}

// Starts collapsed. One toggle changes the spoken value, the hint and the chevron together and
// reports the new state, while reduced motion takes the duration from 180 to 0.
TEST(InspectorDisclosureState, ReduceMotionJumpsAndTheValueFollows)
{
    InspectorDisclosureState disclosure;
    QList<bool> asked;
    QObject::connect(&disclosure, &InspectorDisclosureState::toggled, [&](bool open) { asked.append(open); });
    EXPECT_EQ(disclosure.accessibilityValue(), QStringLiteral("Collapsed"));
    EXPECT_EQ(disclosure.accessibilityHint(), QStringLiteral("Shows the list"));
    EXPECT_EQ(disclosure.chevronRotation(), 0);
    EXPECT_EQ(disclosure.animationDuration(), 180);
    disclosure.toggle();
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_EQ(disclosure.accessibilityValue(), QStringLiteral("Expanded"));
    EXPECT_EQ(disclosure.accessibilityHint(), QStringLiteral("Hides the list"));
    EXPECT_EQ(disclosure.chevronRotation(), 90);
    disclosure.setReduceMotion(true);
    EXPECT_EQ(disclosure.animationDuration(), 0);
}

struct SizeCase
{
    QSizeF viewport;
    qreal panel;
    qreal popover;
};

TEST(DodorMapInspectorPresentationState, ViewportSizesPanelAndPopover)
{
    DodorMapInspectorPresentationState items;
    // The panel heights fit the viewport height less 165, kept between 260 and 590: 700 gives 535,
    // 800 would give 635 and stops at 590, 400 would give 235 and is raised to 260. The popover
    // fits the height less 40, at most 620. Both widths follow the same numbers.
    const QList<SizeCase> cases = {
        {QSizeF(979, 700), 535, 620}, {QSizeF(1200, 800), 590, 620}, {QSizeF(1200, 600), 435, 560},
        {QSizeF(1200, 400), 260, 360}, {QSizeF(979, 500), 335, 460},
    };
    for (const SizeCase &c : cases) {
        // Packs both sides into one number to name the case: 1200 by 800 reads 12000800.
        SCOPED_TRACE(c.viewport.width() * 10000 + c.viewport.height());
        items.setViewport(c.viewport);
        EXPECT_EQ(items.panelHeight(), c.panel);
        EXPECT_EQ(items.popoverHeight(), c.popover);
    }
}

// The state only asks; showing is up to the host. Below a width of 980 the button asks for the
// popover, and from 980 on for the docked panel.
TEST(DodorMapInspectorPresentationState, TheButtonAsksTheScreenByWidth)
{
    DodorMapModelFixture f;
    f.loadAll();
    DodorMapInspectorPresentationState items;
    items.setVm(f.model.get());
    QList<std::pair<QString, bool>> asked;
    QObject::connect(&items, &DodorMapInspectorPresentationState::showsInspectorRequested,
                     [&](bool shows) { asked.append({QStringLiteral("docked"), shows}); });
    QObject::connect(&items, &DodorMapInspectorPresentationState::compactInspectorRequested,
                     [&](bool shows) { asked.append({QStringLiteral("popover"), shows}); });

    EXPECT_FALSE(items.hasExploration());
    items.setShowCompactInspector(true);
    EXPECT_FALSE(items.showsPopover()) << "nothing to show without an exploration";
    // The wish set earlier is remembered, so the popover appears as soon as there is an
    // exploration, without being asked for again.
    f.model->centerOn(f.ids.p1, false);
    EXPECT_TRUE(items.showsPopover());
    items.setShowCompactInspector(false);

    items.setViewport(QSizeF(979.5, 700));
    items.pressDetailsButton();
    // The test plays the host and confirms the popover, so the next press asks to close it.
    // Without this line the state would still count it as closed.
    items.setShowCompactInspector(true);
    items.pressDetailsButton();
    items.leave();
    items.setViewport(QSizeF(980, 700));
    items.pressDetailsButton();
    items.hideDetails();
    EXPECT_EQ(asked, (QList<std::pair<QString, bool>>{{QStringLiteral("popover"), true},
                                                       {QStringLiteral("popover"), false},
                                                       {QStringLiteral("popover"), false},
                                                       {QStringLiteral("docked"), true},
                                                       {QStringLiteral("docked"), false}}));

    // The compact flag is still true and an exploration exists, so only being docked hides the
    // popover here.
    items.setDocked(true);
    EXPECT_FALSE(items.showsPopover()) << "a docked panel has no popover";
    items.setInspectorHoveredNodeId(f.ids.t1);
    // Set after the inspector's hover and still not highlighted: the inspector wins whatever the
    // order, and an empty id there means no hover.
    items.setCanvasHoveredNodeId(f.ids.p2);
    EXPECT_EQ(items.highlightedNodeId(), f.ids.t1);
    items.setInspectorHoveredNodeId(QString());
    EXPECT_EQ(items.highlightedNodeId(), f.ids.p2) << "without an inspector hover, the canvas's";
}

// Another probe argument with the same beginning does not turn this one on.
TEST(DodorInspectorProbeSwitch, ReadFromTheArguments)
{
    EXPECT_FALSE(dodorInspectorProbeSwitchIn({QStringLiteral("app"), QStringLiteral("--probe-dodor-flight")}));
    EXPECT_TRUE(dodorInspectorProbeSwitchIn({QStringLiteral("app"), QStringLiteral("--probe-dodor-inspector")}));
}

} // namespace dodor_inspector_state
