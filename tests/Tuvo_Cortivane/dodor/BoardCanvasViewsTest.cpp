/*
 * Loads the board canvas in a real window and saves a picture of it at three zoom levels, light
 * and dark, and once with a card hovered. The state is driven straight from C++ with pinches,
 * drags and hovers, while the QML side reads it as a context property. load() has to come first in
 * a test, since the layout stays empty until the canvas in the window has reported a size.
 */
#include "AppAppearance.h"
#include "BoardCanvasState.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "EventWait.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

ProjectBoard boardViewsFixture()
{
    ProjectBoard board;
    board.project.id = u"p1"_s;
    board.themes = {BoardTheme{.id = u"plan"_s, .name = u"Planning"_s, .emoji = u"🗺️"_s, .openTaskCount = 3,
                               .contextLabel = u"Roadmap and dates"_s},
                    BoardTheme{.id = u"res"_s, .name = u"Research"_s, .emoji = u""_s},
                    BoardTheme{.id = u"ops"_s, .name = u"Operations"_s, .emoji = u"⚙️"_s}};
    const char *sources[] = {"voice", "meeting", "share", "ixa", "claude", "text", "Voice"};
    int n = 0;
    // n runs on across the calls, so ids and dates never restart: plan gets e0 to e3, res e4 and
    // e5, ops e6 to e8, and e9 and e10 have no theme.
    const auto add = [&](const QString &theme, int count) {
        for (int i = 0; i < count; ++i, ++n) {
            BoardEntry e{.id = u"e%1"_s.arg(n), .title = u"Note %1 about the quarterly plan"_s.arg(n),
                         .snippet = u"A short snippet of what was said and decided."_s,
                         .sourceType = QString::fromLatin1(sources[n % 7]),
                         .timestamp = QDateTime(QDate(2026, 3, 1 + n), QTime(10, 0), Qt::UTC),
                         .themeId = theme.isEmpty() ? std::nullopt : std::optional<QString>(theme),
                         .openTaskCount = n % 3};
            board.entries.append(e);
        }
    };
    add(u"plan"_s, 4);
    add(u"res"_s, 2);
    add(u"ops"_s, 3);
    add(QString(), 2);
    for (int i = 0; i < 5; ++i)
        board.tasks.append(BoardTask{.id = u"t%1"_s.arg(i), .title = u"Follow up %1"_s.arg(i), .entryId = u"e1"_s});
    // e1 has exactly two partners, e5 and e7, both in other themes; the hover test names these
    // three cards.
    board.links = {{u"e1"_s, u"e5"_s, 0.95}, {u"e1"_s, u"e7"_s, 0.88}, {u"e2"_s, u"e9"_s, 0.9}, {u"e6"_s, u"e10"_s, 0.83}};
    return board;
}

class BoardCanvasViewsTest : public ::testing::Test
{
protected:
    void load(bool dark)
    {
        state.setBoard(boardViewsFixture());
        state.setDark(dark);
        state.setAccentColor(QColor(0, 122, 255));
        harness.engine().addImportPath(u"qrc:/"_s);
        // The property has to exist before the QML loads, since the canvas binds to boardState as
        // it is created.
        harness.engine().rootContext()->setContextProperty(u"boardState"_s, &state);
        const QByteArray qml = QByteArray("import TuvoCortivane\nimport TuvoCortivane.Dodor\nimport QtQuick\nWindow { width: 900; height: 640; visible: true; color: ")
            + (dark ? "\"#1e1e1e\"" : "\"#f5f5f5\"")
            + "\nBoardCanvas { objectName: \"board\"; anchors.fill: parent; canvas: boardState } }";
        // When loadInline returns false the window may still turn up, so wait for a root object
        // and hand its window to the harness.
        if (!harness.loadInline(qml)) {
            ASSERT_TRUE(test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000));
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !state.layout().regions.isEmpty(); }, 5000));
    }

    void zoomTo(double scale)
    {
        // Ending first makes lastScale the scale in force, so the factor lands on the wanted
        // value: from 0.5 to 1.0 it is 2.
        state.pinchEnded();
        state.pinchChanged(scale / state.lastScale());
        state.pinchEnded();
    }

    ManualClock clock;
    BoardCanvasState state{clock};
    // Declared after the state, so the engine and its bindings are destroyed before the state they
    // read.
    QmlHarness harness;


    void shootEachZoomLevel(bool dark)
    {
        load(dark);
        for (const auto &[name, scale] : {std::pair{"continents", 0.5}, std::pair{"cards", 1.0}, std::pair{"detail", 1.6}}) {
            zoomTo(scale);
            // A drag is added to lastOffset, so this difference puts the offset at exactly (20,
            // 20).
            state.dragChanged(QPointF(20, 20) - state.lastOffset());
            state.dragEnded();
            EXPECT_EQ(state.cardItems().isEmpty(), scale < 0.6) << name;
            EXPECT_FALSE(harness.saveGrab(u"board-%1-%2"_s.arg(QString::fromLatin1(name), dark ? u"dark"_s : u"light"_s)).isEmpty());
        }
    }
};

TEST_F(BoardCanvasViewsTest, EachZoomLevelLight) { shootEachZoomLevel(false); }
TEST_F(BoardCanvasViewsTest, EachZoomLevelDark) { shootEachZoomLevel(true); }

TEST_F(BoardCanvasViewsTest, AHoveredCardLightsItsLinks)
{
    load(false);
    zoomTo(1.0);
    state.dragChanged(QPointF(20, 20) - state.lastOffset());
    state.dragEnded();
    const QRectF frame = state.layout().entryFrames.value(u"e1"_s);
    state.handleHover(frame.center() * state.scale() + state.offset());
    ASSERT_EQ(state.hoveredEntryID(), u"e1"_s);
    int faded = 0;
    for (const QVariant &card : state.cardItems()) {
        const QVariantMap map = card.toMap();
        const bool partner = map.value(u"id"_s) == u"e1"_s || map.value(u"id"_s) == u"e5"_s || map.value(u"id"_s) == u"e7"_s;
        EXPECT_DOUBLE_EQ(map.value(u"opacity"_s).toDouble(), partner ? 1.0 : 0.28) << map.value(u"id"_s).toString().toStdString();
        faded += !partner;
    }
    // Without this the loop would also pass if it met no card outside e1 and its partners.
    EXPECT_GT(faded, 0);
    EXPECT_FALSE(harness.saveGrab(u"board-hovered-light"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test

