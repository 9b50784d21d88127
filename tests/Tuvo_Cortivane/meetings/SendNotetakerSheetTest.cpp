/*
 * Drives the send-notetaker sheet at two levels: its state object alone, and the QML dialog in a
 * window of its own. In both, a press goes through the consent gate to a scripted bot call, whose
 * answer or failure comes back as a success detail or an error sentence. Tests steer that call
 * with an optional gate that holds it midway and an optional error read when it resumes. The view
 * tests add a meetings section over the scripted meeting service, save pictures, and measure
 * geometry, focus and contrast. A sheet state must outlive the view showing it, so tests declare
 * the state's fixture first.
 */
#include "Gate.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "ColumnWalkExpect.h"

#include "SendNotetakerSheetState.h"
#include "UpcomingMeetingsFixture.h"
#include "UpcomingMeetingsSectionState.h"
#include "AppAppearance.h"
#include "capture/RecordingConsentGate.h"
#include "preferences/InMemoryPreferences.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "EventWait.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using BotResult = MeetingBotGateway::CreateRecallBotResult;

// The sheet's state over a scripted meeting-bot call, a real consent gate and a private notification centre.
struct NotetakerSheetFixture
{
    // Consent starts out as given, so submit() goes straight to the bot call; a test that wants
    // the prompt removes the key. The presenter only counts: it runs neither action, which leaves
    // the request waiting until the test calls consent.cancel() or consent.acknowledge().
    NotetakerSheetFixture()
    {
        consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        consent.installPresenter([this](RecordingConsentGate::Action, RecordingConsentGate::Action) { ++consentPrompts; });
        notifications.addObserver(u"JournalEntriesRefreshed"_s, &sheet, [this](const Notification &) { ++refreshed; });
        sheet.setBackend({
            .createRecallBot = [this](QString url, std::optional<QString> title) { return createBot(url, title); },
            .consent = &consent,
            .notifications = &notifications,
        });
    }
    // The tests lean on the order here. The call is recorded before the wait, so calls.size() is
    // already 1 while a gate holds the coroutine. The error is read after the wait, so a test can
    // press send, look at the sending state, and only then choose a failure. The parameters are
    // taken by value because a reference could dangle once the coroutine suspends.
    QCoro::Task<BotResult> createBot(QString url, std::optional<QString> title)
    {
        calls.append({url, title});
        if (gate)
            co_await *gate;
        if (error)
            throw QuorvelError(*error);
        BotResult answer = reply;
        co_return answer;
    }

    InMemoryPreferences consentPreferences;
    // Declared after the preferences it is built on and before the sheet that gets its address.
    // Members are built in this order and destroyed in reverse, so the sheet goes before the gate
    // and the notification centre it points to.
    RecordingConsentGate consent{consentPreferences};
    NotificationCenter notifications;
    SendNotetakerSheetState sheet;
    QList<QPair<QString, std::optional<QString>>> calls;
    // Empty means the call doesn't wait. Emplace it before the press; release() lets the held call
    // go on, and reset() makes later calls run straight through.
    std::optional<Gate> gate;
    std::optional<QString> error;
    // The first eight digits of the id, in capitals, are the 6F1C2A9E that the success sentences
    // name, so the two have to change together.
    BotResult reply{QUuid(u"6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b"_s), u"bot_1"_s, u"google_meet"_s, std::nullopt};
    int consentPrompts = 0;
    int refreshed = 0;
};

// An empty platform marks a link that must be refused, and the expected canSend() is taken from
// the same column. The rows fix the borders of recognition: spaces and quotes around the link and
// closing punctuation after it are tolerated, but an opening < or ( in front isn't. The scheme is
// required and capitals don't matter. A zoom.us link counts with /j/ or /my/ but not with
// /meeting/, and eu.teams.microsoft.com doesn't pass for teams.microsoft.com.
TEST(SendNotetakerSheetTest, OnlyARecognisedLinkCanBeSent)
{
    const struct
    {
        const char *link;
        const char *platform;
    } cases[] = {
        {"https://meet.google.com/abc-defg-hij", "Google Meet"},
        {"  https://meet.google.com/abc-defg-hij  ", "Google Meet"},
        {"\"https://zoom.us/j/123\"", "Zoom"},
        {"'https://zoom.us/my/ana'.", "Zoom"},
        {"https://teams.microsoft.com/l/meetup-join/1),;]}>", "Microsoft Teams"},
        {"HTTPS://TEAMS.LIVE.COM/MEET/1", "Microsoft Teams"},
        {"<https://meet.google.com/abc>", ""},
        {"(https://meet.google.com/abc)", ""},
        {"https://zoom.us/meeting/123", ""},
        {"https://eu.teams.microsoft.com/l/meetup-join/1", ""},
        {"https://acme.webex.com/meet/ana", ""},
        {"meet.google.com/abc-defg-hij", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        // No backend is set: recognising a link and allowing the send need only the text. A new
        // sheet for each row keeps an earlier link from carrying over.
        SendNotetakerSheetState sheet;
        sheet.setMeetingURL(QString::fromUtf8(c.link));
        EXPECT_EQ(sheet.platformName(), QString::fromUtf8(c.platform)) << c.link;
        EXPECT_EQ(sheet.canSend(), *c.platform != '\0') << c.link;
    }
}

TEST(SendNotetakerSheetTest, AnUnrecognisedLinkOrADeclinedConsentSendsNothing)
{
    NotetakerSheetFixture f;
    // submit() is called although canSend() is false for this link, so submit() itself has to
    // refuse it and set the message before any bot call is made.
    f.sheet.setMeetingURL(u"https://zoom.us/meeting/123"_s);
    f.sheet.submit();
    EXPECT_EQ(f.sheet.errorMessage(), u"URL doesn't look like a Meet, Zoom, or Teams link."_s);
    EXPECT_TRUE(f.calls.isEmpty());

    // Without the key the gate has to ask. submit() then stops at the prompt, which the counting
    // presenter leaves open; cancel() drops the pending send, and the sheet must be idle again
    // with its link and title kept.
    f.consentPreferences.remove(RecordingConsentGate::acknowledgedKey);
    f.sheet.setMeetingURL(u"https://zoom.us/j/123"_s);
    f.sheet.setCustomTitle(u"Retro"_s);
    f.sheet.submit();
    EXPECT_FALSE(f.sheet.hasError()) << "a recognised link clears the error";
    EXPECT_EQ(f.consentPrompts, 1);
    f.consent.cancel();
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_FALSE(f.sheet.isSubmitting());
    EXPECT_EQ(f.sheet.meetingURL(), u"https://zoom.us/j/123"_s) << "the form stays as it was";
    EXPECT_EQ(f.sheet.customTitle(), u"Retro"_s);

    f.sheet.submit();
    // The count is read with no turn of the event loop in between, so the bot call has to start
    // inside acknowledge(); createBot records it on entry.
    f.consent.acknowledge();
    EXPECT_EQ(f.calls.size(), 1) << "sent once the user agrees";
}

// There are three values of deduped but two sentences: only true tells of reuse, while false and
// unset both announce a new bot. The link loses its leading space and trailing newline before it
// is sent, and a title that trims to nothing goes out as nullopt, not as an empty string.
TEST(SendNotetakerSheetTest, SuccessTellsWhetherTheBotWasReused)
{
    const struct
    {
        std::optional<bool> deduped;
        const char *detail;
    } cases[] = {
        {true, "You're already recording this meeting — we reused the notetaker that's on its way instead of sending a second one."},
        {false, "The bot is on its way. Entry 6F1C2A9E will update in Notes as the meeting progresses."},
        {std::nullopt, "The bot is on its way. Entry 6F1C2A9E will update in Notes as the meeting progresses."},
    };
    for (const auto &c : cases) {
        NotetakerSheetFixture f;
        f.reply.deduped = c.deduped;
        f.sheet.setMeetingURL(u" https://meet.google.com/abc-defg-hij\n"_s);
        f.sheet.setCustomTitle(u"   "_s);
        f.sheet.submit();
        QCoreApplication::processEvents();
        ASSERT_EQ(f.calls.size(), 1);
        EXPECT_EQ(f.calls.first().first, u"https://meet.google.com/abc-defg-hij"_s) << "the trimmed link";
        EXPECT_EQ(f.calls.first().second, std::nullopt) << "a title of spaces sends none";
        EXPECT_EQ(f.sheet.successDetail(), QString::fromUtf8(c.detail));
        EXPECT_EQ(f.refreshed, 1);
        EXPECT_FALSE(f.sheet.isSubmitting());
    }
}

TEST(SendNotetakerSheetTest, APressWhileSendingSendsNothingMoreAndFailuresGetTheirSentence)
{
    NotetakerSheetFixture f;
    // The gate has to exist before the press, since createBot looks at it right after recording
    // the call. The first submit() then stays in flight, and the second must not reach createBot:
    // calls.size() staying at 1 shows that.
    f.gate.emplace();
    f.sheet.setMeetingURL(u"https://meet.google.com/abc-defg-hij"_s);
    f.sheet.setCustomTitle(u" Sprint planning "_s);
    f.sheet.submit();
    EXPECT_TRUE(f.sheet.isSubmitting());
    EXPECT_FALSE(f.sheet.canSend());
    f.sheet.submit();
    EXPECT_EQ(f.calls.size(), 1);
    EXPECT_EQ(f.calls.first().second, u"Sprint planning"_s);
    // Set while the call is held, so it is thrown as soon as the call resumes. No events are
    // processed before the message is read, so the failure has to reach the sheet within
    // release().
    f.error = u"Recall rejected the request (bad meeting)"_s;
    f.gate->release();
    EXPECT_EQ(f.sheet.errorMessage(), u"Recall.ai rejected the request. Double-check the meeting URL."_s);
    EXPECT_EQ(f.refreshed, 0);
    EXPECT_EQ(f.sheet.meetingURL(), u"https://meet.google.com/abc-defg-hij"_s) << "the fields stay to correct and resend";

    // The second row fixes the precedence: its description says both "not configured" and
    // "rejected", and the configuration sentence wins. An unsupported platform gets the same
    // sentence as a link refused before sending. A description that fits no known kind is passed
    // on in full after a general prefix, as with the lost network connection.
    const struct
    {
        const char *description;
        const char *message;
    } cases[] = {
        {"Unsupported meeting platform", "URL doesn't look like a Meet, Zoom, or Teams link."},
        {"Bot service not configured; request rejected", "Notetaker service isn't configured yet. Set RECALL_AI_API_KEY in Supabase."},
        {"Meeting bot request rejected (HTTP 400)", "Recall.ai rejected the request. Double-check the meeting URL."},
        {"The network connection was lost.", "Couldn't dispatch the notetaker: The network connection was lost."},
    };
    for (const auto &c : cases) {
        const QString text = SendNotetakerSheetState::errorMessageFor(std::make_exception_ptr(QuorvelError(QString::fromUtf8(c.description))));
        EXPECT_EQ(text, QString::fromUtf8(c.message)) << c.description;
    }
}

// The sheet over a window of its own, as the main window presents it, with its meetings section over the
// scripted meeting service.
struct NotetakerSheetView
{
    // No presenter is installed on this gate, so the key is set to let the row actions pass
    // without a prompt. The authorisation returns at once, which leaves only the section's own
    // pause after it, timed by the scripted clock.
    NotetakerSheetView()
    {
        consentPreferences.setBool(RecordingConsentGate::acknowledgedKey, true);
        section.setCollaborators({
            .service = &meetings.service,
            .clock = &meetings.clock,
            .requireConsent = [this](std::function<void()> action) { consent.gate(std::move(action)); },
            .authorizeGoogleCalendar = []() -> QCoro::Task<> { co_return; },
        });
    }

    UpcomingMeetingsFixture meetings;
    InMemoryPreferences consentPreferences;
    RecordingConsentGate consent{consentPreferences};
    UpcomingMeetingsSectionState section;
    // Comes after the meetings and the section so that it is destroyed before them: the sheet in
    // its window holds a pointer to the section.
    QmlHarness harness;
    QObject *dialog = nullptr;

    // Builds a window whose root exposes the sheet through an alias, hands it both states, opens
    // it and waits for opened, which a Qt popup sets once its enter transition is over. A failure
    // at any step returns false, and the last wait reports nothing by itself, so callers wrap the
    // call in ASSERT_TRUE. The sheet gets a pointer to state, not a copy.
    bool open(SendNotetakerSheetState &state, QSize size = {520, 680})
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.loadInline(QStringLiteral("import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Meetings\nimport QtQuick\n"
                                          "Window { width: %1; height: %2; visible: true;"
                                          " color: Palette.window; property alias sheet: notetakerSheet;"
                                          " SendNotetakerSheet { id: notetakerSheet } }")
                               .arg(size.width())
                               .arg(size.height())
                               .toUtf8());
        // The window may not be known yet when loadInline returns. A root object is then awaited
        // for up to 5 s and adopted; constLast() is reached only when the list has one. If none
        // comes, the check below reports it.
        if (!harness.window() && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        if (!harness.window() || !QTest::qWaitForWindowExposed(harness.window())) {
            ADD_FAILURE() << "no window";
            return false;
        }
        dialog = harness.window()->property("sheet").value<QObject *>();
        if (!dialog) {
            ADD_FAILURE() << "no sheet";
            return false;
        }
        // Both states go in before open(), so the sheet has them when it is presented. Presenting
        // also empties the link, so a test sets its link after this call.
        dialog->setProperty("form", QVariant::fromValue<QObject *>(&state));
        dialog->setProperty("meetings", QVariant::fromValue<QObject *>(&section));
        QMetaObject::invokeMethod(dialog, "open");
        return test::waitUntil([&] { return dialog->property("opened").toBool(); }, 5000);
    }
    QQuickItem *item(const char *name) const { return harness.findItem(QString::fromLatin1(name)); }
    // False both for an item that isn't found and for one that is hidden. In Qt Quick isVisible()
    // also takes the parents into account, so an item inside a hidden card isn't shown either.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
};

// One sheet is taken through empty, refused, recognised, dispatching, failed and sent. Each stage
// starts from what the last one left, so their order matters: the resend at the end works without
// typing because the failure kept the link.
TEST(SendNotetakerSheetViewTest, EmptyRefusingAndSentPictures)
{
    NotetakerSheetFixture f;
    NotetakerSheetView view;
    f.sheet.setMeetingURL(u"left over from before"_s);
    ASSERT_TRUE(view.open(f.sheet));
    EXPECT_TRUE(f.sheet.meetingURL().isEmpty()) << "every presentation starts empty";
    EXPECT_FALSE(view.item("sendButton")->isEnabled());
    EXPECT_FALSE(view.shown("platformBadge"));
    view.harness.saveGrab(u"send-notetaker-empty"_s);

    f.sheet.setMeetingURL(u"https://acme.webex.com/meet/ana"_s);
    // Called on the state itself: canSend() is false for this link, so the refusal is asked for
    // without the button.
    f.sheet.submit();
    EXPECT_TRUE(view.shown("errorRow"));
    EXPECT_EQ(view.item("errorMessage")->property("text").toString(), SendNotetakerSheetState::notAMeetingLink);
    view.harness.saveGrab(u"send-notetaker-refused"_s);

    f.sheet.setMeetingURL(u"https://zoom.us/j/123456789"_s);
    EXPECT_TRUE(view.shown("platformBadge"));
    EXPECT_EQ(view.item("platformName")->property("text").toString(), u"Zoom"_s);
    EXPECT_TRUE(view.item("sendButton")->isEnabled());
    view.harness.saveGrab(u"send-notetaker-recognised"_s);

    f.gate.emplace();
    f.error = u"Meeting bot request rejected (HTTP 400)"_s;
    // Emits the button's clicked signal by name, with no mouse event. That would go through on a
    // disabled button too, which is why isEnabled() is checked separately.
    QMetaObject::invokeMethod(view.item("sendButton"), "clicked");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.item("sendLabel")->property("text").toString(), u"Dispatching bot..."_s);
    EXPECT_FALSE(view.item("sendButton")->isEnabled());
    view.harness.saveGrab(u"send-notetaker-dispatching"_s);
    f.gate->release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.shown("errorRow"));
    EXPECT_EQ(view.item("errorMessage")->property("text").toString(),
              u"Recall.ai rejected the request. Double-check the meeting URL."_s);
    view.harness.saveGrab(u"send-notetaker-error"_s);

    // Both are cleared so that the next press runs through to the reply. The gate is dropped only
    // after the call waiting on it has been released and its failure shown.
    f.gate.reset();
    f.error.reset();
    QMetaObject::invokeMethod(view.item("sendButton"), "clicked");
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.shown("successCard"));
    EXPECT_FALSE(view.shown("form"));
    EXPECT_EQ(view.item("successDetail")->property("text").toString(), SendNotetakerSheetState::successDetailFor(f.reply));
    view.harness.saveGrab(u"send-notetaker-sent"_s);
}

// A long day of meetings scrolls inside the sheet, which stays inside the window, at a tall window and at the
// main window's smallest size; the focused link field is scrolled into view below the meetings.
TEST(SendNotetakerSheetViewTest, TheFocusedLinkFieldIsScrolledIntoViewBelowALongDay)
{
    for (const QSize size : {QSize(520, 680), QSize(900, 600)}) {
        const std::string what = std::to_string(size.width()) + "×" + std::to_string(size.height());
        NotetakerSheetFixture f;
        NotetakerSheetView view;
        for (int i = 0; i < 14; ++i) {
            const QByteArray id = "m" + QByteArray::number(i);
            // With i from 0 to 13 the starts run from 600 s to 24,000 s after the clock's now,
            // that is 10 min to 6 h 40 min, half an hour apart. The id is a named local so that
            // its bytes outlive the call that takes the pointer.
            view.meetings.events.append(calendarEvent(id.constData(), startIn(view.meetings.clock, 600 + 1800 * i)));
        }
        ASSERT_TRUE(view.open(f.sheet, size)) << what;
        QQuickItem *field = view.item("linkField");
        ASSERT_TRUE(field);
        ASSERT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); }, 5000)) << "focused 0.2 s after it opened";
        QQuickItem *viewport = field->window()->contentItem();
        // Both rectangles are mapped into the window's content item, so contains() compares them
        // in the same coordinates. The mapping takes scrolling into account, which is what brings
        // the field into the sheet's area.
        const QRectF onScreen = field->mapRectToItem(viewport, QRectF(0, 0, field->width(), field->height()));
        auto *content = qobject_cast<QQuickItem *>(view.dialog->property("contentItem").value<QObject *>());
        const QRectF sheetArea = content->mapRectToItem(viewport, QRectF(QPointF(0, 0), content->size()));
        EXPECT_TRUE(sheetArea.contains(onScreen)) << what << ": the field sits below the meetings";
        // The content item leaves out the popup's padding and background. Its parent, Qt's
        // internal popup item, spans the whole sheet, so that is the one held against the window's
        // bounds. The class is private to Qt, hence the check by name.
        QQuickItem *surface = content->parentItem();
        ASSERT_TRUE(surface && surface->inherits("QQuickPopupItem"));
        const QRectF drawn = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(drawn))
            << what << ": the sheet lies at " << drawn.y() << "–" << drawn.bottom();
        EXPECT_EQ(WindowReadability::unreachable(surface), QStringList()) << what;
        view.harness.saveGrab(u"send-notetaker-long-day-"_s + QString::number(size.width()));
    }
}

// Runs the shots in order over one open sheet. Each arrange() starts from what the shot before
// left, so moving or removing one changes those after it. An ASSERT_ that fails here leaves only
// this function: the caller still goes on to the next look and puts the appearance back. The look
// ends each picture's name, which keeps light and dark apart.
void shootTodaysMeetings(const QString &look)
{
    NotetakerSheetFixture f;
    NotetakerSheetView view;
    UpcomingMeetingsFixture &meetings = view.meetings;
    meetings.signedIn = false;
    ASSERT_TRUE(view.open(f.sheet));
    EXPECT_TRUE(view.shown("loadingRow")) << "nobody signed in: loading, no spinner in the header";
    EXPECT_FALSE(view.shown("headerSpinner"));

    struct Shot
    {
        const char *name;
        std::function<void()> arrange;
        const char *shownItem;
    };
    const std::vector<Shot> shots{
        {"loading", [] {}, "loadingRow"},
        {"connect",
         [&] {
             meetings.signedIn = true;
             meetings.status = CalendarConnectionStatus::fromJson(
                 Json::parse(R"({"connected":false,"lastError":"Google refused the calendar permission."})"));
             meetings.refresh();
         },
         "connectPrompt"},
        {"opening-browser", [&] { view.section.connectCalendar(); }, "connectPrompt"},
        {"reconnect",
         [&] {
             // The shot before pressed connect, and the section stays in flight for 6 s of clock
             // time after the authorisation answers. Moving the clock on ends that pause first. A
             // connected status with a 403 naming the missing scope then shows the same prompt
             // item, now for reconnecting.
             meetings.clock.advance(6s);
             meetings.status.connected = true;
             meetings.status.lastError.reset();
             meetings.eventsError = UpcomingMeetingsFixture::functionError(403, R"({"code":"calendar_scope_missing"})");
             meetings.refresh();
         },
         "connectPrompt"},
        {"error",
         [&] {
             // A reconnect press lifts the service's pause after the lost permission.
             view.section.connectCalendar();
             // The press above starts another 6 s pause, which has to run out before the refresh.
             // The 502 shows as the error row because no meetings have been listed yet; with a
             // list on show, the list would stay.
             meetings.clock.advance(6s);
             meetings.eventsError = UpcomingMeetingsFixture::functionError(502, R"({"error":"upstream"})");
             meetings.refresh();
         },
         "sectionErrorRow"},
        {"empty",
         [&] {
             meetings.eventsError = nullptr;
             meetings.refresh();
         },
         "emptyRow"},
        {"three-meetings-one-sent",
         [&] {
             // The starts are 4 min, 2 h and 4 h ahead, and the titles include a long one and a
             // right-to-left one. The refresh has to come before sendNotetaker, which ignores an
             // id that isn't listed.
             meetings.events = {
                 calendarEvent("m1", startIn(meetings.clock, 240), "Design review with the platform, payments and growth teams"),
                 calendarEvent("m2", startIn(meetings.clock, 2 * 3600), "مراجعة خطة الربع الثالث", "zoom", "https://zoom.us/j/1"),
                 calendarEvent("m3", startIn(meetings.clock, 4 * 3600), "1:1 with Ana", "teams",
                               "https://teams.microsoft.com/l/meetup-join/1"),
             };
             meetings.refresh();
             view.section.sendNotetaker(u"m2"_s);
             QCoreApplication::processEvents();
         },
         "meetingList"},
    };
    for (const Shot &shot : shots) {
        shot.arrange();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.shown(shot.shownItem)) << shot.name;
        view.harness.saveGrab(u"send-notetaker-meetings-"_s + QString::fromLatin1(shot.name) + look);
    }
    // All the shots together make one bot call, the one for m2: connecting and refreshing send
    // none.
    EXPECT_EQ(meetings.botCalls.size(), 1);
}

// Today's meetings are a list the keys move through: the current meeting ringed and scrolled into the sheet,
// Return sends its notetaker.
TEST(SendNotetakerSheetViewTest, TheKeysMoveThroughTodaysMeetings)
{
    NotetakerSheetFixture f;
    NotetakerSheetView view;
    for (int i = 0; i < 6; ++i) {
        const QByteArray id = "m" + QByteArray::number(i);
        view.meetings.events.append(calendarEvent(id.constData(), startIn(view.meetings.clock, 600 + 1800 * i)));
    }
    ASSERT_TRUE(view.open(f.sheet, {520, 560}));
    view.meetings.refresh();
    // Being visible isn't enough, since an item can be visible before it has its size; a height
    // above 100 shows that rows have been laid out for the keys to walk through.
    ASSERT_TRUE(test::waitUntil([&] { return view.shown("meetingList") && view.item("meetingList")->height() > 100; }, 5000));
    // The link field takes the keyboard a moment after the sheet opens: the walk begins from there.
    ASSERT_TRUE(test::waitUntil([&] { return view.item("linkField")->hasActiveFocus(); }, 5000));
    expectTheColumnWalks(view.harness, view.item("meetingList"), u"send-notetaker-meetings-keys"_s);
}

TEST(SendNotetakerSheetViewTest, TodaysMeetingsInEachStateInLightAndDark)
{
    // Each look over a window opened in it: the controls take the application palette when they are made.
    for (const ColorAppearance appearance : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(appearance);
        const QString look = appearance == ColorAppearance::light ? u"-light"_s : u"-dark"_s;
        shootTodaysMeetings(look);
    }
    // The appearance is shared by the whole test program, so light is put back for the tests that
    // run after this one.
    AppAppearance::shared().setForced(ColorAppearance::light);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A meeting on each platform the app knows, in Light and in Dark: its row's badge, the platform's colour
// under a white symbol, stands out by 3:1.
TEST(SendNotetakerSheetViewTest, EveryPlatformsBadgeSymbolStandsOutInLightAndDark)
{
    for (const ColorAppearance appearance : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(appearance);
        // Counts from 0 up to other, so the enum has to stay without gaps and keep other as its
        // last value for the loop to cover it; a platform placed after other would be left out.
        for (int value = 0; value <= int(MeetingPlatform::other); ++value) {
            const QByteArray word = toString(MeetingPlatform(value)).toUtf8();
            const std::string what = word.toStdString() + (appearance == ColorAppearance::dark ? " dark" : " light");
            NotetakerSheetFixture f;
            NotetakerSheetView view;
            view.meetings.events = {calendarEvent("m1", startIn(view.meetings.clock, 600), word.constData(), word.constData())};
            // Refreshed before the sheet opens, so the list is expected as soon as open() returns,
            // with no further wait before the grab.
            view.meetings.refresh();
            ASSERT_TRUE(view.open(f.sheet)) << what;
            ASSERT_TRUE(view.shown("meetingList")) << what;
            QQuickWindow *window = view.harness.window();
            // Takes both the item tree and the window's pixels, so a symbol is judged as it was
            // drawn. A picture is saved only when one is too faint.
            const QStringList faint = WindowReadability::faintSymbols(window->contentItem(), window->grabWindow());
            EXPECT_EQ(faint, QStringList()) << what;
            if (!faint.isEmpty())
                view.harness.saveGrab(u"send-notetaker-platform-"_s + QString::fromUtf8(word));
        }
    }
    AppAppearance::shared().setForced(ColorAppearance::light);
}

} // namespace
} // namespace quorvel::test
