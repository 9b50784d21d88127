/*
 * Checks the source filter of the notes at three levels. The first tests call the row's state
 * object directly: which sources it offers, what a click reports and when the row hides. The next
 * one feeds sizes to the wrap layout's static measuring and placing functions and compares exact
 * geometry. The last loads real rows in a QML window and drives one with the mouse. Selection runs
 * in a loop there: a click emits picked, the host stores the value, and the binding hands it back
 * to the row as its selection.
 */
#include "FlowLayout.h"
#include "NoteViewHost.h"
#include "SourceFilterRowState.h"
#include "SymbolCatalog.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Sources = std::optional<QSet<EntrySourceType>>;

// Covers the two pure functions behind the row, so no object or window is needed. toggle returns
// the new choice and nullopt stands for All.
TEST(SourceFilterRowStateTest, offersEveryHeldSourceAndKeepsTheChosenOne)
{
    // Doubles as the expected fixed order. The results are compared as lists, so a change of order
    // fails just as a missing source does.
    const QList<EntrySourceType> every{EntrySourceType::voice, EntrySourceType::text, EntrySourceType::share,
                                       EntrySourceType::ixa, EntrySourceType::meeting, EntrySourceType::claude};
    const struct
    {
        const char *name;
        // Absent and empty differ: nullopt means no list is known and offers all six sources,
        // while an empty set means nothing is held and offers only a chosen source, if there is
        // one. A QSet has no order of its own, so the order of the result has to come from
        // visibleSources.
        Sources available;
        std::optional<EntrySourceType> selection;
        QList<EntrySourceType> offered;
    } cases[] = {
        {"no list of sources: every source", std::nullopt, std::nullopt, every},
        {"held sources in the fixed order", QSet{EntrySourceType::claude, EntrySourceType::voice}, std::nullopt,
         {EntrySourceType::voice, EntrySourceType::claude}},
        {"the chosen source stays after the list lost it", QSet{EntrySourceType::text}, EntrySourceType::voice,
         {EntrySourceType::voice, EntrySourceType::text}},
        {"an empty list with a choice offers only the choice", QSet<EntrySourceType>{}, EntrySourceType::voice,
         {EntrySourceType::voice}},
        {"one held source", QSet{EntrySourceType::meeting}, std::nullopt, {EntrySourceType::meeting}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SourceFilterRowState::visibleSources(c.available, c.selection), c.offered) << c.name;

    // The three outcomes of a click: with no choice the clicked source is chosen, another source
    // replaces the current one, and the chosen source clicked again clears the choice.
    EXPECT_EQ(SourceFilterRowState::toggle(std::nullopt, EntrySourceType::meeting), EntrySourceType::meeting);
    EXPECT_EQ(SourceFilterRowState::toggle(EntrySourceType::voice, EntrySourceType::meeting), EntrySourceType::meeting);
    EXPECT_EQ(SourceFilterRowState::toggle(EntrySourceType::voice, EntrySourceType::voice), std::nullopt);
}

TEST(SourceFilterRowStateTest, chipsAndClicks)
{
    SourceFilterRowState row;
    QSignalSpy picked(&row, &SourceFilterRowState::picked);
    const QVariantList chips = row.chips();
    // Six sources plus the leading All chip. This is an ASSERT because the checks below read the
    // first chip.
    ASSERT_EQ(chips.size(), 7);
    QStringList labels;
    for (const QVariant &chip : chips) {
        labels.append(chip.toMap().value(u"label"_s).toString());
        EXPECT_TRUE(SymbolCatalog::knows(chip.toMap().value(u"icon"_s).toString())) << labels.last().toStdString();
    }
    EXPECT_EQ(labels, (QStringList{u"All"_s, u"Voice"_s, u"Text"_s, u"Shared"_s, u"Tuvo"_s, u"Meeting"_s, u"Claude"_s}));
    EXPECT_TRUE(chips.first().toMap().value(u"selected"_s).toBool());
    EXPECT_EQ(chips.first().toMap().value(u"icon"_s).toString(), u"tray.full"_s);

    // An empty string is the text form of All, both in click and in the picked signal.
    row.click(QString());
    row.click(u"meeting"_s);
    // The row does not store what was clicked; its owner has to set the selection. The last two
    // clicks show it: after the click on meeting the choice is still voice, so the click on voice
    // clears it and reports an empty string.
    row.setSelectionText(u"voice"_s);
    row.click(u"meeting"_s);
    row.click(u"voice"_s);
    ASSERT_EQ(picked.size(), 4);
    EXPECT_EQ(picked[0].first().toString(), QString()) << "All while nothing is chosen stays All";
    EXPECT_EQ(picked[1].first().toString(), u"meeting"_s);
    EXPECT_EQ(picked[2].first().toString(), u"meeting"_s) << "another chip replaces the choice";
    EXPECT_EQ(picked[3].first().toString(), QString()) << "the chosen chip goes back to All";

    // Only text held while voice is chosen: All, Voice (chosen), Text; clearing voice hides the row.
    row.setAvailableSourcesValue(QVariantList{u"text"_s});
    ASSERT_TRUE(row.isShown());
    QStringList shown;
    for (const QVariant &chip : row.chips())
        shown.append(chip.toMap().value(u"label"_s).toString() + (chip.toMap().value(u"selected"_s).toBool() ? u"*"_s : QString()));
    EXPECT_EQ(shown, (QStringList{u"All"_s, u"Voice*"_s, u"Text"_s}));
    // Without the choice only text is left, and a single source gives nothing to filter by, so the
    // row hides and returns no chips, not even All.
    row.setSelectionText(QString());
    EXPECT_FALSE(row.isShown());
    EXPECT_TRUE(row.chips().isEmpty());
    row.setAvailableSourcesValue(QVariant());
    EXPECT_TRUE(row.isShown()) << "null offers every source again";
}

TEST(FlowLayoutTest, measuresAndPlacesByTheWrapRule)
{
    const QSizeF a(50, 20), b(44, 24);
    const struct
    {
        const char *name;
        QList<QSizeF> sizes;
        // nullopt means unlimited width: everything stays in one row, here 50 + 6 + 44 + 6 + 50 =
        // 156 wide and as high as the tallest item, 24.
        std::optional<qreal> width;
        // The width is that of the widest row, capped at the width offered. At 99 the rows are 50
        // and 44 wide, so it is 50, and the height is 20 + 6 + 24 = 50. The 120 wide item reports
        // 100, and its three rows add up to 20 + 6 + 10 + 6 + 24 = 66.
        QSizeF size;
        QList<QPointF> corners;
    } cases[] = {
        {"nothing measures zero", {}, 100, QSizeF(0, 0), {}},
        {"50 + 6 + 44 fits 100 exactly", {a, b}, 100, QSizeF(100, 24), {QPointF(0, 0), QPointF(56, 0)}},
        {"99 wraps the second", {a, b}, 99, QSizeF(50, 50), {QPointF(0, 0), QPointF(0, 26)}},
        {"no width: one row", {a, b, a}, std::nullopt, QSizeF(156, 24), {QPointF(0, 0), QPointF(56, 0), QPointF(106, 0)}},
        {"a first item wider than the width starts one spacing down", {QSizeF(120, 20)}, 100, QSizeF(100, 26),
         {QPointF(0, 6)}},
        {"a wide item in the middle takes a row of its own", {a, QSizeF(120, 10), b}, 100, QSizeF(100, 66),
         {QPointF(0, 0), QPointF(0, 26), QPointF(0, 42)}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FlowLayout::sizeThatFits(c.sizes, c.width, 6), c.size) << c.name;
        // Placing needs a real rectangle, so a missing width becomes one far too wide to wrap in.
        const QRectF bounds(0, 0, c.width.value_or(1e9), 1000);
        EXPECT_EQ(FlowLayout::placeSubviews(c.sizes, bounds, 6), c.corners) << c.name;
    }
    // Placement starts at the bounds' corner.
    EXPECT_EQ(FlowLayout::placeSubviews({a, b}, QRectF(10, 5, 100, 50), 6), (QList<QPointF>{QPointF(10, 5), QPointF(66, 5)}));
}

// The wide row is bound to the window's chosen property in both directions. The narrow row's
// selection is missing from its available sources on purpose, and the hidden row has one source
// and no choice.
const QByteArray sourceFilterHost = R"(
import TuvoCortivane
import TuvoCortivane.Components
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 420
    height: 200
    visible: true
    property string chosen
    Column {
        x: 12; y: 12
        spacing: 16
        SourceFilterRow {
            objectName: "wideRow"
            width: 396
            selection: chosen
            onPicked: (source) => chosen = source
        }
        SourceFilterRow {
            objectName: "narrowRow"
            width: 200
            selection: "meeting"
            availableSources: ["voice", "text"]
        }
        SourceFilterRow {
            objectName: "hiddenRow"
            width: 200
            availableSources: ["voice"]
        }
        FlowLayout {
            objectName: "emptyFlow"
            spacing: 6
        }
    }
}
)";

TEST(SourceFilterRowViewTest, sevenChipsWrapAndTheClickedOneIsChosen)
{
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = loadNoteViewHost(harness, folder, sourceFilterHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *wide = harness.findItem(u"wideRow"_s);
    ASSERT_NE(wide, nullptr);
    QCoreApplication::processEvents();

    QQuickItem *all = findVisualItem(wide, u"filterChip_all"_s);
    QQuickItem *claude = findVisualItem(wide, u"filterChip_claude"_s);
    ASSERT_TRUE(all && claude);
    EXPECT_TRUE(all->property("isSelected").toBool());
    EXPECT_EQ(all->position(), QPointF(0, 0));
    EXPECT_GT(claude->y(), 0) << "seven chips do not fit 396 px: the last wraps";
    // The row's height must follow its wrapped content, ending exactly at the bottom of the last
    // chip.
    EXPECT_EQ(wide->height(), claude->y() + claude->height());
    EXPECT_FALSE(harness.saveGrab(u"source-filter-all"_s).isEmpty());

    QQuickItem *meeting = findVisualItem(wide, u"filterChip_meeting"_s);
    ASSERT_NE(meeting, nullptr);
    QTest::mouseMove(window, meeting->mapToScene(QPointF(meeting->width() / 2, meeting->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    EXPECT_TRUE(meeting->property("isHovering").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {}, meeting->mapToScene(QPointF(meeting->width() / 2, meeting->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->property("chosen").toString(), u"meeting"_s);
    // Looked up again because the new selection may have rebuilt the chips, which would leave the
    // earlier pointer dangling.
    meeting = findVisualItem(wide, u"filterChip_meeting"_s);
    EXPECT_TRUE(meeting->property("isSelected").toBool());
    EXPECT_FALSE(findVisualItem(wide, u"filterChip_all"_s)->property("isSelected").toBool());
    // The pointer still rests on the chip after the click, so it is the selection that keeps the
    // outline away.
    EXPECT_EQ(findVisualItem(meeting, u"filterChipHoverOutline"_s)->opacity(), 0) << "a chosen chip never shows the hover outline";

    QQuickItem *narrow = harness.findItem(u"narrowRow"_s);
    EXPECT_TRUE(narrow->isVisible());
    EXPECT_NE(findVisualItem(narrow, u"filterChip_meeting"_s), nullptr) << "the chosen source stays offered";
    EXPECT_FALSE(harness.findItem(u"hiddenRow"_s)->isVisible());
    QQuickItem *empty = harness.findItem(u"emptyFlow"_s);
    EXPECT_EQ(empty->size(), QSizeF(0, 0));
    EXPECT_FALSE(harness.saveGrab(u"source-filter-meeting"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
