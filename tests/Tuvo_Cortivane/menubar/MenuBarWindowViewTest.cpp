// The menu-bar window rendered offscreen in the states a user meets (pictures under test-output/).
#include "EventWait.h"
#include "HighlightedRows.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "UpcomingMeetingsFixture.h"
#include "../notes/NoteViewHost.h"

#include "appearance/AppAppearance.h"
#include "appearance/Palette.h"
#include "menubar/MenuBarWindowState.h"
#include "focus/FocusAudioService.h"
#include "focus/FocusTimerPillState.h"
#include "focus/FocusTimerService.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"
#include "ManualClock.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The state is a required property, so it has to be handed to the engine before this loads. The
// extra 20 in the height is the 10 pixel margin above and below the view.
const QByteArray hostQml = R"(
import QtQuick
import TuvoCortivane
import TuvoCortivane.MenuBar

Window {
    required property MenuBarWindowState windowState
    width: 360
    height: view.implicitHeight + 20
    visible: true
    color: "#d8d8dc"
    MenuBarWindowView {
        id: view
        x: 10
        y: 10
        view: windowState
    }
}
)";

// Walks the visual tree, parents before children, and keeps going below a match, so it returns
// every item of that name, hidden ones included. The root must not be null.
void collectVisualItems(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
{
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        collectVisualItems(child, name, found);
}

// A focus session's pill over its own timer, stand-in sounds and shortcuts.
struct FocusPill
{
    // The order of these members matters: later ones are built on earlier ones and are destroyed
    // before them, with the pill going first.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ScriptedAudioPlayerFactory players;
    // Answers any name with a path, for example "rain" with /loops/rain.wav, so no sound is ever
    // reported as missing.
    FocusAudioService audio{players, [](const QString &name) { return std::optional(u"/loops/"_s + name + u".wav"_s); }};
    // Separate from the clock of the meetings fixture; moving one does not move the other.
    ManualClock clock;
    FocusTimerService timer{clock, {}, &audio};
    FocusTimerPillState pill{timer, audio, shortcuts};
};

// Prepares the state at once but loads no QML until show() is called. Tests can therefore script
// meetings, errors and the focus pill first and have them in place when the window appears.
struct RenderedWindow : UpcomingMeetingsFixture
{
    QTemporaryDir folder;
    // Before the harness, so the window goes while the state it shows still exists.
    std::unique_ptr<MenuBarWindowState> state;
    QmlHarness harness;
    // Null until show(), or a test that loads its own QML, sets it; text(), shown() and save()
    // look items up through it.
    QQuickWindow *window = nullptr;

    RenderedWindow()
    {
        clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
        // No callbacks are given. The dispatch test below still sends a notetaker this way, so
        // sending must work without a consent callback.
        state = std::make_unique<MenuBarWindowState>(service, clock, MenuBarWindowState::Actions{});
    }

    void show(const MenuBarWindowState::CaptureState &capture)
    {
        // The capture state goes in before loading, so the window comes up with the right tiles
        // instead of changing to them.
        state->setCaptureState(capture);
        // Must precede the load, because creating the window fails when its required property is
        // unset.
        harness.engine().setInitialProperties({{u"windowState"_s, QVariant::fromValue(static_cast<QObject *>(state.get()))}});
        window = loadNoteViewHost(harness, folder, hostQml);
        // ASSERT_NE leaves only the function it stands in and needs a void return type, so show()
        // cannot hand back the window.
        ASSERT_NE(window, nullptr);
    }
    // A missing item yields a readable marker, so a wrong name shows up as a failed comparison
    // instead of a null dereference.
    QString text(const char *name) const
    {
        QQuickItem *item = findVisualItem(window, QString::fromUtf8(name));
        return item ? item->property("text").toString() : u"<missing>"_s;
    }
    // False for an item that does not exist as well as for one that is hidden, itself or through a
    // parent. A negative check therefore holds whether the view hides an item or never creates it.
    bool shown(const char *name) const
    {
        QQuickItem *item = findVisualItem(window, QString::fromUtf8(name));
        return item && item->isVisible();
    }
    void save(const char *name)
    {
        // Pending changes are applied first because they can alter the view's implicit height. The
        // window is then fitted to that height plus the two margins, and a second pass lets the
        // new size take effect before the picture is taken.
        QCoreApplication::processEvents();
        window->setHeight(int(findVisualItem(window, u"menuBarWindowView"_s)->implicitHeight()) + 20);
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness.saveGrab(u"menubar-"_s + QString::fromUtf8(name)).isEmpty());
    }
    void meetings()
    {
        // From noon these start at 12:04, 13:30 and 14:00 today and at 12:00 and 13:00 tomorrow,
        // so the card and both day lists are filled. The titles mix long text, accents and emoji
        // to strain the layout.
        events = {calendarEvent("m1", startIn(clock, 240), "Quarterly planning with the product, design and research leads", "google_meet"),
                  calendarEvent("m2", startIn(clock, 5400), "1:1 Zoë ☕️", "zoom"),
                  calendarEvent("m3", startIn(clock, 7200), "Customer call — Acme GmbH (renewal, pricing questions)", "teams"),
                  calendarEvent("m4", startIn(clock, 86400), "Standup 🚀", "slack"),
                  calendarEvent("m5", startIn(clock, 90000), "Design crit", "other")};
        refresh();
    }
};

TEST(MenuBarWindowViewTest, SignedOutShowsOnlyTheHintAndTheFooter)
{
    RenderedWindow r;
    r.show({.signedIn = false});
    EXPECT_TRUE(r.shown("signInHint"));
    EXPECT_FALSE(r.shown("captureRow"));
    EXPECT_FALSE(r.shown("featuredCard"));
    EXPECT_FALSE(r.shown("islandToggle")) << "island controls only while the island shows";
    EXPECT_TRUE(r.shown("quitButton"));
    r.save("signed-out");
}

TEST(MenuBarWindowViewTest, CaptureTilesFollowWhatRuns)
{
    // Only the tile of what is running changes its title. The call tile follows callAvailable and
    // the companion tile follows meetingRecording; with neither, four tiles are left.
    const struct
    {
        const char *name;
        MenuBarWindowState::CaptureState capture;
        const char *dictate;
        const char *meeting;
        const char *quickNote;
        bool callTile;
        bool companionTile;
    } cases[] = {
        {"tiles-voice-note", {.signedIn = true, .voiceNoteRecording = true, .callAvailable = true}, "Dictate", "Meeting", "Stop", true, false},
        {"tiles-meeting", {.signedIn = true, .meetingRecording = true, .callAvailable = true, .callActive = true, .islandVisible = true},
         "Dictate", "Stop", "Quick note", true, true},
        {"tiles-dictation", {.signedIn = true, .dictationRunning = true, .callAvailable = true}, "Finish", "Meeting", "Quick note", true, false},
        {"tiles-four", {.signedIn = true}, "Dictate", "Meeting", "Quick note", false, false},
    };
    for (const auto &c : cases) {
        // A fresh window for each row, so no capture state carries over from the one before.
        RenderedWindow r;
        r.meetings();
        r.show(c.capture);
        EXPECT_EQ(findVisualItem(r.window, u"dictateTile"_s)->property("title").toString(), QString::fromUtf8(c.dictate)) << c.name;
        EXPECT_EQ(findVisualItem(r.window, u"meetingTile"_s)->property("title").toString(), QString::fromUtf8(c.meeting)) << c.name;
        EXPECT_EQ(findVisualItem(r.window, u"quickNoteTile"_s)->property("title").toString(), QString::fromUtf8(c.quickNote)) << c.name;
        EXPECT_EQ(r.shown("callTile"), c.callTile) << c.name;
        EXPECT_EQ(r.shown("companionTile"), c.companionTile) << c.name;
        if (!c.callTile) {
            // Lets the layout settle before widths are compared; one pixel of tolerance allows for
            // rounding when the row is divided.
            QCoreApplication::processEvents();
            const qreal width = findVisualItem(r.window, u"openTile"_s)->width();
            EXPECT_NEAR(findVisualItem(r.window, u"dictateTile"_s)->width(), width, 1.0) << "four tiles of equal width";
        }
        r.save(c.name);
    }
}

TEST(MenuBarWindowViewTest, TheFocusPillShowsBelowTheMeetingsWhileSignedIn)
{
    FocusPill focus;
    // After the pill, so the window goes first.
    RenderedWindow r;
    // Set before the window loads, and the session is started before it too, so the pill is there
    // from the start.
    r.state->setFocusPill(&focus.pill);
    r.meetings();
    focus.timer.start();
    r.show({.signedIn = true, .callAvailable = true});
    EXPECT_TRUE(r.shown("focusTimerPill"));
    EXPECT_EQ(r.text("focusPillTitle"), u"Focus running"_s);
    r.save("focus-pill");

    // Signing out while the window is open must hide the pill, although the focus session itself
    // goes on running.
    r.state->setCaptureState({.signedIn = false});
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.shown("focusPillPlace")) << "no pill while signed out";
}

TEST(MenuBarWindowViewTest, CalendarPromptsAndLoading)
{
    {
        RenderedWindow r;
        // Not connected is an ordinary status, not an error, and leads to "Connect". The refused
        // request in the next block leads to "Reconnect" on the same button.
        r.status.connected = false;
        r.refresh();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_TRUE(r.shown("connectPrompt"));
        EXPECT_EQ(r.text("connectButton"), u"Connect Google Calendar"_s);
        r.save("connect");
    }
    {
        RenderedWindow r;
        // A 401 with a plain text body must reach the same reconnect prompt as the 403 with a JSON
        // code in the state tests.
        r.eventsError = UpcomingMeetingsFixture::functionError(401, "Token has been expired or revoked.");
        testing::internal::CaptureStdout();
        r.refresh();
        testing::internal::GetCapturedStdout();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_EQ(r.text("connectButton"), u"Reconnect Google Calendar"_s);
        EXPECT_TRUE(r.text("connectPromptText").startsWith(u"Tuvo can't see your calendar events."_s));
        r.save("reconnect");
    }
    {
        RenderedWindow r;
        // The gate has to exist before the refresh starts, or the refresh would run through and no
        // loading text would be seen.
        r.statusGate.emplace();
        auto loading = r.service.refresh();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_EQ(r.text("meetingsStateText"), u"Loading your calendar…"_s);
        r.save("loading");
        // The refresh is let go and run to its end inside this block, because it works on the
        // service owned by r.
        r.statusGate->release();
        runTask(std::move(loading));
    }
}

TEST(MenuBarWindowViewTest, FeaturedCardInEachDispatchState)
{
    RenderedWindow r;
    r.meetings();
    r.show({.signedIn = true, .callAvailable = true});
    EXPECT_EQ(r.text("featuredTiming"), u"in 4 min"_s);
    EXPECT_EQ(r.text("notetakerButtonText"), u"Send Notetaker"_s);
    // The status is left at the fixture's defaults here, and the line then says that the choice is
    // made for each meeting.
    EXPECT_EQ(r.text("notetakerLine"), u"You choose per meeting — record on this computer or send the notetaker"_s);
    r.save("featured-idle");

    // Holds the request open so that the sending state can be seen; without the gate, processing
    // events could carry it straight to its result.
    r.botGate.emplace();
    r.state->sendFeaturedNotetaker();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.shown("notetakerSending"));
    EXPECT_FALSE(r.shown("notetakerButton"));
    r.save("featured-dispatching");
    // Set while the request is still waiting at the gate, so it decides how that request ends once
    // released.
    r.botError = UpcomingMeetingsFixture::functionError(404, "<html>Not Found</html>");
    r.botGate->release();
    QCoreApplication::processEvents();
    EXPECT_EQ(r.text("notetakerButtonText"), u"Retry Notetaker"_s);
    r.save("featured-failed");

    // With the gate gone and the error cleared, the retry goes straight through to the sent state.
    r.botGate.reset();
    r.botError = {};
    r.state->sendFeaturedNotetaker();
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.shown("notetakerSent"));
    r.save("featured-sent");
}

// The featured meeting's title and "in 30 min" stay above its Join / Send Notetaker row, and each button is as tall
// as what it holds, for a short title, one that wraps and one cut at two lines, at the usual font and a large one.
TEST(MenuBarWindowViewTest, TheFeaturedMeetingsLinesStayAboveItsButtons)
{
    // The application font is shared by the whole process, so it is kept here and put back after
    // the loops.
    const QFont fontBefore = QGuiApplication::font();
    const char *titles[] = {"Weekly sync", "Quarterly planning with the product, design and research leads",
                            ("Customer call — Acme GmbH (renewal, pricing questions, SSO, audit logs, the data processing "
                             "agreement and the rollout plan for the second region)")};
    // Two font sizes with three titles make six windows, each created after the font has been set
    // so that its items pick it up.
    for (const int pointSize : {fontBefore.pointSize(), 20}) {
        QFont font = fontBefore;
        font.setPointSize(pointSize);
        QGuiApplication::setFont(font);
        for (const char *title : titles) {
            // Names the failing combination by the first 20 bytes of the title, as in "Quarterly
            // planning w at 20 pt".
            const std::string what = std::string(title).substr(0, 20) + " at " + std::to_string(pointSize) + " pt";
            RenderedWindow r;
            r.events = {calendarEvent("m1", startIn(r.clock, 1800), title)};
            r.refresh();
            r.show({.signedIn = true});
            // Besides taking the picture, this fits the window and lets the layout settle, so the
            // measurements below are of final positions.
            r.save("featured-lines");
            ASSERT_EQ(r.text("featuredTiming"), u"in 30 min"_s) << what;
            // Scene coordinates make items with different parents comparable. A missing item gives
            // an empty rectangle at the top left corner, which then fails the checks that a button
            // lies below the text.
            const auto rectOf = [&](const char *name) {
                QQuickItem *item = findVisualItem(r.window, QString::fromUtf8(name));
                return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
            };
            QQuickItem *timing = findVisualItem(r.window, u"featuredTiming"_s);
            // Measures the text as laid out and not the item around it, which can be larger than
            // its text or, when squeezed, smaller.
            const QRectF timingLine = timing->mapRectToScene(
                QRectF(0, 0, timing->property("contentWidth").toDouble(), timing->property("contentHeight").toDouble()));
            QQuickItem *titleItem = findVisualItem(r.window, u"featuredTitle"_s);
            const QRectF titleLines = titleItem->mapRectToScene(
                QRectF(0, 0, titleItem->width(), titleItem->property("contentHeight").toDouble()));
            for (const char *button : {"joinButton", "notetakerButton"}) {
                const QRectF drawn = rectOf(button);
                EXPECT_GE(drawn.top(), timingLine.bottom()) << what << ": " << button << " over the timing line";
                EXPECT_GE(drawn.top(), titleLines.bottom()) << what << ": " << button << " over the title";
                QQuickItem *item = findVisualItem(r.window, QString::fromUtf8(button));
                // What the button's content asks for plus its padding: content of 16 with 6 above
                // and below needs 28, and a button of 27.5 still passes with the half pixel of
                // tolerance.
                const double needs = item->property("implicitContentHeight").toDouble()
                                     + item->property("topPadding").toDouble() + item->property("bottomPadding").toDouble();
                EXPECT_GE(item->height() + 0.5, needs) << what << ": " << button << " shorter than its content";
            }
            EXPECT_LE(titleLines.bottom(), timingLine.top() + 0.5) << what << ": the title over its timing";
            // Catches any other pair of texts in the card that the named checks above do not
            // cover.
            EXPECT_EQ(WindowReadability::overlappingTexts(findVisualItem(r.window, u"featuredCard"_s)), QStringList()) << what;
        }
    }
    QGuiApplication::setFont(fontBefore);
}

// A full calendar in a locale with another script: long titles elide on one line in the day lists,
// the featured title wraps to two lines at most, and only five rows a day are shown.
TEST(MenuBarWindowViewTest, AFullDayOfLongTitlesInAnotherScript)
{
    const struct
    {
        const char *name;
        QLocale locale;
    } cases[] = {{"full-day-en", QLocale(QLocale::English, QLocale::UnitedStates)},
                 {"full-day-ar", QLocale(QLocale::Arabic, QLocale::Egypt)},
                 {"full-day-hi", QLocale(QLocale::Hindi, QLocale::India)}};
    // A default-constructed QLocale takes the current default, which is what gets restored at the
    // end.
    const QLocale before;
    for (const auto &c : cases) {
        // Set before the window is created, so its texts and times are formatted in this locale
        // from the start.
        QLocale::setDefault(c.locale);
        RenderedWindow r;
        r.clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
        // Five minutes ahead, so this one takes the card and stays out of today's list.
        r.events = {calendarEvent("t0", startIn(r.clock, 300),
                                  "اجتماع التخطيط الربعي مع فرق المنتج والتصميم والبحث 🚀📈 — Quarterly planning")};
        const char *titles[] = {"साप्ताहिक समीक्षा बैठक — टीम के साथ विस्तृत चर्चा और अगले कदम",
                                "👩🏽‍💻👨🏿‍🚀 Pairing session on the import pipeline with the whole platform team",
                                "مراجعة العقد", "Customer call — Acme GmbH (renewal, pricing questions, SSO, audit logs)",
                                "1:1 Zoë ☕️", "Hiring debrief"};
        // Six more meetings for today, 45 minutes apart, at offsets 3600, 6300 and so on up to
        // 17100 seconds. The offset also makes each id unique, from t3600 to t17100, and the sixth
        // must be cut from the list.
        qint64 offset = 3600;
        for (const char *title : titles) {
            r.events.append(calendarEvent(QByteArray("t").append(QByteArray::number(offset)).constData(), startIn(r.clock, offset), title));
            offset += 2700;
        }
        // Seven for tomorrow, half an hour apart and alternating between Arabic and English
        // titles, of which two must be cut.
        for (int i = 0; i < 7; ++i)
            r.events.append(calendarEvent(QByteArray("m").append(QByteArray::number(i)).constData(), startIn(r.clock, 86400 + i * 1800),
                                          i % 2 ? "Sprint planning and estimation for the mobile and desktop clients" : "تحديث يومي 🗓️"));
        r.refresh();
        r.show({.signedIn = true, .callAvailable = true});
        EXPECT_EQ(r.state->todayRows().size(), 5) << c.name;
        EXPECT_EQ(r.state->tomorrowRows().size(), 5) << c.name;
        QCoreApplication::processEvents();
        QQuickItem *view = findVisualItem(r.window, u"menuBarWindowView"_s);
        QList<QQuickItem *> rowTitles;
        collectVisualItems(view, u"meetingRowTitle"_s, rowTitles);
        // Five rows for each day. The featured title has a different object name and is not
        // counted.
        EXPECT_EQ(rowTitles.size(), 10) << c.name;
        for (QQuickItem *title : std::as_const(rowTitles)) {
            if (!title->isVisible())
                continue;
            // The right edge of the title, in the view's coordinates, must stay 14 pixels clear of
            // the view's edge: in a view 340 wide it may reach 326, plus half a pixel for
            // rounding.
            EXPECT_LE(title->mapToItem(view, QPointF(title->width(), 0)).x(), view->width() - 14 + 0.5) << c.name;
            EXPECT_LE(title->height(), 20) << c.name << ": one line";
            // Text without an explicit alignment follows the direction of its content, so an
            // Arabic title would move to the right, away from the time it belongs to. The
            // effective value is checked because it includes mirroring.
            EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft))
                << c.name << ": " << title->property("text").toString().toStdString() << " starts beside its time";
        }
        QQuickItem *featuredTitle = findVisualItem(r.window, u"featuredTitle"_s);
        EXPECT_LE(featuredTitle->property("lineCount").toInt(), 2) << c.name;
        EXPECT_EQ(featuredTitle->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft)) << c.name;
        r.save(c.name);
    }
    QLocale::setDefault(before);
}

// The tray's own window with the focus pill's menu opened in one appearance, then again after a switch to the
// other: the menu's ground follows the window and its rows, plain and highlighted, read on it.
TEST(MenuBarWindowViewTest, TheFocusMenuMadeBeforeAnAppearanceSwitchFollowsIt)
{
    // One instance shared by the process, so the forced appearance is remembered, including the
    // case that none was forced, and put back after the loop.
    AppAppearance &appearance = AppAppearance::shared();
    const std::optional<ColorAppearance> forcedBefore = appearance.forced();
    // Both directions are run, since a colour fixed at creation could happen to be readable after
    // one switch and not after the other.
    for (const auto &[from, to] : {std::pair{ColorAppearance::light, ColorAppearance::dark},
                                   std::pair{ColorAppearance::dark, ColorAppearance::light}}) {
        const QString toName = to == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        SCOPED_TRACE(toName.toStdString());
        // Forced before anything is created, so the window and its menu start out with the colours
        // of the first appearance.
        appearance.setForced(from);
        FocusPill focus;
        RenderedWindow r;
        r.state->setFocusPill(&focus.pill);
        focus.timer.start();
        r.state->setCaptureState({.signedIn = true});
        // This loads the real window type, whose property is called view, so show() with its host
        // window and windowState property is not used.
        r.harness.engine().setInitialProperties({{u"view"_s, QVariant::fromValue(static_cast<QObject *>(r.state.get()))}});
        r.window = loadNoteViewHost(r.harness, r.folder, "import QtQuick\nimport TuvoCortivane.MenuBar\nMenuBarWindow { visible: true }\n");
        ASSERT_NE(r.window, nullptr);
        ASSERT_TRUE(r.shown("focusTimerPill"));
        QObject *menu = r.harness.find(u"focusMenu"_s);
        ASSERT_NE(menu, nullptr);
        // Made and opened in the first appearance.
        EXPECT_EQ(HighlightedRows::unreadable(r.window), QStringList());

        appearance.setForced(to);
        QCoreApplication::processEvents();
        // Makes room for the open menu, which is drawn inside the window and has to be in the
        // picture grabbed below.
        r.window->setHeight(560);
        QMetaObject::invokeMethod(menu, "open");
        // The menu may open with a transition, so the grab waits for opened to turn true; a
        // picture taken sooner could hold half-faded colours.
        ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }, 5000));
        QQuickItem *rows = menu->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(rows, nullptr);
        QCoreApplication::processEvents();
        const QImage picture = r.window->grabWindow();
        r.harness.saveGrab(u"menubar-focus-menu-after-switch-to-"_s + toName);
        EXPECT_EQ(WindowReadability::belowTextContrast(rows, picture), QStringList());
        // Samples a point 3 pixels in from the top right corner of the rows, to read the ground
        // and not a label.
        const QPointF corner = rows->mapToScene(QPointF(rows->width() - 3, 3));
        // Item positions are in logical pixels and the image is in device pixels: at a ratio of 2
        // the point (200, 50) is read at (400, 100).
        const QColor ground = picture.pixelColor((corner * picture.devicePixelRatio()).toPoint());
        const QColor window = Palette::toQColor(Palette::colors(to).window);
        // Lightness runs from 0 to 255. A gap under 60 allows the menu a shade of its own but
        // rejects a ground left from the other appearance: 240 against a window of 30 differs by
        // 210.
        EXPECT_LT(std::abs(ground.lightness() - window.lightness()), 60)
            << "the menu's ground " << ground.name().toStdString() << " follows the window's " << window.name().toStdString();
        QMetaObject::invokeMethod(menu, "close");
        // Waits until the menu is fully gone, so that the row check after it starts from a closed
        // menu.
        ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 5000));
        EXPECT_EQ(HighlightedRows::unreadable(r.window), QStringList());
    }
    appearance.setForced(forcedBefore);
}

} // namespace
} // namespace quorvel::test
