/*
 * Checks the focus brief card at three levels: two table tests of its static rules, tests of the
 * state object over a scripted backend, and one run of the real QML card. Replies are scripted for
 * a method and path first, then the card is told to load, regenerate, dismiss or confirm, and the
 * test waits for it to settle before reading it. The clock stands at noon UTC on 18 December 2026,
 * so a row's date or confirmation time alone decides whether it counts as current. The requests
 * recorded by the backend show what the card asked for and wrote.
 */
#include "FocusBriefCardState.h"

#include "EventWait.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "AppAppearance.h"
#include "planning/MacFocusBriefViewModel.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using Body = FocusBriefCardState::Body;

const char *const cardBriefId = "5e55a0b1-0000-4000-8000-0000000000a7";

TEST(FocusBriefCardBodyTest, TheFirstRuleThatAppliesDecides)
{
    struct Case
    {
        bool loading, hasBrief, today;
        qsizetype visible;
        Body body;
    };
    // The rows fix the precedence. Loading decides only while there is no brief; then a brief not
    // from today is stale however many priorities it has, as in the row with 3 visible; only for
    // today's brief does the visible count choose between priorities and allDone.
    const QList<Case> cases = {
        {true, false, false, 0, Body::loading},
        // Loading with an old brief keeps it on screen.
        {true, true, true, 2, Body::priorities},
        {true, true, false, 2, Body::stale},
        {false, false, false, 0, Body::noBrief},
        {false, true, false, 3, Body::stale},
        {false, true, true, 1, Body::priorities},
        {false, true, true, 0, Body::allDone},
    };
    // All rows share one assertion, so the inputs are streamed out to tell which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(FocusBriefCardState::bodyFor(c.loading, c.hasBrief, c.today, c.visible), c.body)
            << c.loading << c.hasBrief << c.today << c.visible;
}

TEST(FocusBriefCardBodyTest, TheBannerWantsADraftAndAMissingOrWeekOldConfirmation)
{
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());
    // An empty draft is enough here: these cases turn on whether a draft exists, not on what it
    // holds.
    const auto focus = [](std::optional<QString> confirmedAt, bool draft) {
        UserFocus made;
        made.confirmedAt = std::move(confirmedAt);
        if (draft)
            made.autoDraft = UserFocusDraft{};
        return made;
    };
    struct Case
    {
        const char *what;
        std::optional<UserFocus> focus;
        bool shows;
    };
    // The limit is strict. From noon on the 18th, noon on the 11th is exactly seven days back and
    // stays quiet, while 11:59:59 is over it and shows the banner. A time that can't be parsed
    // hides the banner even with a draft, unlike a missing one, which shows it.
    const QList<Case> cases = {
        {"no focus", std::nullopt, false},
        {"never confirmed", focus(std::nullopt, true), true},
        {"never confirmed, no draft", focus(std::nullopt, false), false},
        {"exactly seven days", focus(u"2026-12-11T12:00:00Z"_s, true), false},
        {"a second more", focus(u"2026-12-11T11:59:59Z"_s, true), true},
        {"with fractions", focus(u"2026-12-01T08:00:00.250Z"_s, true), true},
        {"unreadable", focus(u"last week"_s, true), false},
        {"old, no draft", focus(u"2026-01-01T00:00:00Z"_s, false), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FocusBriefCardState::showsBanner(c.focus, now), c.shows) << c.what;
}

// Signed-in fixture with one card and builders for the two rows it reads. The clock, backend and
// service used here come from the base class.
class FocusBriefCardTest : public SignedInGatewayTest
{
protected:
    FocusBriefCardTest()
    {
        // The card member is already constructed when this body runs, so the tests count on it
        // taking the time and the signed-in user when it loads, not when it is built.
        clock.advanceTo(QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc()));
        signIn();
    }

    static Json briefRow(const char *date, const Json &dismissed = Json::array(), bool withDrift = true)
    {
        // The priorities are listed as ranks 3, 1, 2 so that a card showing them in the order
        // received would fail. P-1 has an empty "why", while P-2 lacks both "why" and "venture",
        // which covers empty and absent fields.
        Json content = Json::parse(R"({"top_priorities":[
            {"id":"P-3","title":"Call the bank","why":"The loan papers expire Friday","venture":"Household","rank":3},
            {"id":"P-1","title":"Send the invoice","why":"","venture":"Studio","rank":1},
            {"id":"P-2","title":"Plan the week","rank":2}]})");
        content["drift_flags"] = withDrift ? Json::parse(R"([{"message":"No note on the studio for nine days","severity":"high"},
                                                             {"message":"Three tasks moved twice","severity":"low"}])")
                                           : Json::array();
        // The key order inside "state" matters: Json is an ordered type, and the dismissal test
        // compares the state as text in a query filter.
        return Json{{"id", cardBriefId}, {"kind", "daily"}, {"brief_date", date}, {"content", content},
                    {"state", Json{{"dismissed_priority_ids", dismissed}, {"order", Json::array()}}}};
    }

    // Passing null leaves the confirmed_at key out altogether, which stands for never confirmed.
    // The draft is always present, so with these rows the banner depends on the confirmation
    // alone.
    static Json focusRow(const char *confirmedAt)
    {
        Json row = Json::parse(R"({"ventures":[],"goals":[],
            "auto_draft":{"ventures":[{"name":"Studio"}],"goals":[{"text":"Ship the site","horizon":"q1"}]}})");
        if (confirmedAt)
            row["confirmed_at"] = confirmedAt;
        return row;
    }

    // A null Json stands for no row and is answered with an empty array. Calling this again
    // changes what the next load reads, not what the card already holds.
    void script(const Json &brief, const Json &focus)
    {
        backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, brief.is_null() ? Json::array() : Json::array({brief})));
        backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, focus.is_null() ? Json::array() : Json::array({focus})));
    }

    // Call this after a load or regeneration has begun: with both flags down it returns at once.
    // The last processEvents delivers what is still queued when the flags drop.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return !card->isLoading() && !card->isRegenerating(); }, 5000));
        QCoreApplication::processEvents();
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const QVariant &row : card->priorities())
            ids.append(row.toMap().value(u"id"_s).toString());
        return ids;
    }

    std::string lowerUser() const { return QByteArray(lowerId).toStdString(); }

    // UTC is passed in so that "today" does not shift with the time zone of the machine running
    // the tests.
    std::unique_ptr<FocusBriefCardState> card = std::make_unique<FocusBriefCardState>(service, QTimeZone::utc());
};

TEST_F(FocusBriefCardTest, LoadShowsTodaysPrioritiesByRankWithTheirDrift)
{
    script(briefRow("2026-12-18"), Json());
    card->appear();
    settle();
    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/focus_briefs");
    ASSERT_EQ(reads.size(), 1);
    // The read takes the newest daily brief without filtering on today's date, so an older one can
    // come back and the card has to judge its age itself.
    EXPECT_EQ(reads.first().rawQuery, QByteArray("select=id,kind,brief_date,content,state&user_id=eq.") + lowerId
                                          + "&kind=eq.daily&order=brief_date.desc&limit=1");
    ASSERT_EQ(backend.requestsTo("GET", "/rest/v1/user_focus").size(), 1);

    EXPECT_EQ(card->body(), Body::priorities);
    EXPECT_EQ(shownIds(), (QStringList{u"P-1"_s, u"P-2"_s, u"P-3"_s}));
    const QVariantMap first = card->priorities().first().toMap();
    EXPECT_EQ(first.value(u"rank"_s).toInt(), 1) << "the badge shows the rank, not the row";
    EXPECT_EQ(first.value(u"venture"_s).toString(), u"Studio"_s);
    EXPECT_EQ(first.value(u"why"_s).toString(), QString());
    EXPECT_EQ(card->priorities().at(1).toMap().value(u"venture"_s).toString(), QString()) << "absent: no chip";
    EXPECT_EQ(card->driftMessages(), (QStringList{u"No note on the studio for nine days"_s, u"Three tasks moved twice"_s}));
    EXPECT_FALSE(card->showsBanner());
}

TEST_F(FocusBriefCardTest, ARefusedDismissalStaysHiddenUntilTheNextLoadBringsItBack)
{
    script(briefRow("2026-12-18"), Json());
    card->appear();
    settle();

    backend.on("PATCH", "/rest/v1/focus_briefs", ScriptedReply::oneRowChanged());
    card->dismiss(u"P-1"_s);
    // No events are processed between the call and this check, so the row has to disappear within
    // dismiss() itself.
    EXPECT_EQ(shownIds(), (QStringList{u"P-2"_s, u"P-3"_s})) << "gone before the write answers";
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("PATCH", "/rest/v1/focus_briefs").size() == 1; }));
    // Decoded, the filter value is {"dismissed_priority_ids":[],"order":[]}, the state exactly as
    // briefRow sent it.
    const RecordedRequest write = backend.requestsTo("PATCH", "/rest/v1/focus_briefs").first();
    // Written only over the state it was read with: a dismissal made elsewhere since is not written over.
    EXPECT_EQ(write.rawQuery, QByteArray("id=eq.") + cardBriefId
                                  + "&state=eq.%7B%22dismissed_priority_ids%22:%5B%5D,%22order%22:%5B%5D%7D&select=id");
    // The write carries the whole state object, so "order" goes along although only the dismissed
    // list changed.
    EXPECT_EQ(write.json(), (Json{{"state", {{"dismissed_priority_ids", {"P-1"}}, {"order", Json::array()}}}}));

    backend.on("PATCH", "/rest/v1/focus_briefs", ScriptedReply::nginxUnavailable());
    card->dismiss(u"P-2"_s);
    // Recorded requests add up over the test, so the second dismissal is awaited as a count of 2.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("PATCH", "/rest/v1/focus_briefs").size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownIds(), (QStringList{u"P-3"_s})) << "a refused write keeps the dismissal on screen";

    card->dismiss(u"P-3"_s);
    EXPECT_EQ(card->body(), Body::allDone);
    EXPECT_FALSE(card->driftMessages().isEmpty()) << "the flags are still the brief's; the view leaves them out";

    // The backend kept only the first dismissal: the next load shows what it kept.
    script(briefRow("2026-12-18", Json::array({"P-1"})), Json());
    // P-2 and P-3 were hidden only on the card, so a reply listing just P-1 as dismissed brings
    // both back.
    card->appear();
    settle();
    EXPECT_EQ(shownIds(), (QStringList{u"P-2"_s, u"P-3"_s}));
}

TEST_F(FocusBriefCardTest, GeneratingAStaleOrMissingBriefAndConfirmingTheDraft)
{
    script(Json(), focusRow(nullptr));
    card->appear();
    settle();
    EXPECT_EQ(card->body(), Body::noBrief);
    EXPECT_EQ(card->missingText(), FocusBriefCardState::noBriefText);
    EXPECT_FALSE(card->hasBrief()) << "no regenerate button without a brief";
    EXPECT_TRUE(card->showsBanner());

    // A failed generation reads again and keeps showing yesterday's brief as stale.
    backend.on("POST", "/functions/v1/generate-focus-brief", ScriptedReply::nginxUnavailable());
    script(briefRow("2026-12-17"), focusRow(nullptr));
    card->regenerate();
    // The flag has to be up as soon as regenerate() returns, otherwise the settle() below could
    // pass before the work starts.
    EXPECT_TRUE(card->isRegenerating());
    settle();
    const QList<RecordedRequest> asks = backend.requestsTo("POST", "/functions/v1/generate-focus-brief");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.first().json(), (Json{{"user_id", lowerUser()}, {"kind", "daily"}}));
    EXPECT_EQ(card->body(), Body::stale);
    EXPECT_EQ(card->missingText(), u"Yesterday's brief is stale."_s);

    // The reply is an empty object, so the priorities checked below can only come from the read
    // that follows it, scripted on the next line.
    backend.on("POST", "/functions/v1/generate-focus-brief", ScriptedReply::json(200, Json::object()));
    script(briefRow("2026-12-18"), focusRow(nullptr));
    card->regenerate();
    settle();
    EXPECT_EQ(card->body(), Body::priorities);

    // A refused confirmation leaves the banner up after the re-read; an accepted one takes it down.
    // It is written over the confirmation the card read (none yet).
    backend.on("PATCH", "/rest/v1/user_focus", ScriptedReply::nginxUnavailable());
    card->confirm();
    // The fourth read is the one after the refused write: the first came from appear(), then one
    // from each of the two regenerations.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("GET", "/rest/v1/user_focus").size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->showsBanner());
    const QList<RecordedRequest> confirmations = backend.requestsTo("PATCH", "/rest/v1/user_focus");
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations.first().rawQuery, QByteArray("user_id=eq.") + lowerUser().c_str() + "&confirmed_at=is.null&select=user_id");
    // The row's own ventures are empty, so "Studio" shows that the draft's contents are what gets
    // confirmed.
    EXPECT_EQ(confirmations.first().json().value("ventures", Json()), Json::parse(R"([{"name":"Studio"}])"));

    backend.on("PATCH", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array({{{"user_id", lowerUser()}}})));
    // The draft is still in this row, so the banner goes because of the confirmation time, one
    // hour before the fixed noon.
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array({focusRow("2026-12-18T11:00:00Z")})));
    card->confirm();
    ASSERT_TRUE(waitUntil([&] { return !card->showsBanner(); }));
}

// Puts the same card state behind the real QML item, in a window that can be inspected and
// grabbed.
class FocusBriefCardRenderTest : public FocusBriefCardTest
{
protected:
    // The forced appearance belongs to an object shared by the whole process, and grabBoth leaves
    // it dark, so it is put back for the tests that run afterwards.
    ~FocusBriefCardRenderTest() override { AppAppearance::shared().setForced(m_appearanceBefore); }

    QQuickItem *load()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // The context property has to exist before the QML loads, because the card binds cardState
        // to it on creation.
        harness.engine().rootContext()->setContextProperty(u"testFocusCard"_s, card.get());
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 760; height: 460; visible: true
    color: Palette.window
    FocusBriefCard { x: 20; y: 20; width: 720; cardState: testFocusCard }
}
)");
        // The app's module may finish loading after the call returns.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        // Null means that either the window or the card item is missing, so callers assert on the
        // result before going on.
        return window ? harness.findItem(u"focusBriefCard"_s) : nullptr;
    }

    // A missing item counts as not shown, just like a hidden one. isVisible() also takes the
    // parents into account, so an item inside a hidden section is not shown either.
    bool shown(const char *name) const
    {
        QQuickItem *item = harness.findItem(QString::fromLatin1(name));
        return item && item->isVisible();
    }

    void grabBoth(const QString &name)
    {
        QCoreApplication::processEvents();
        AppAppearance::shared().setForced(ColorAppearance::light);
        // Wrapped texts settle their height in the layout pass after the first frame.
        harness.grab();
        QCoreApplication::processEvents();
        harness.saveGrab(name + u"-light"_s);
        AppAppearance::shared().setForced(ColorAppearance::dark);
        QCoreApplication::processEvents();
        harness.saveGrab(name + u"-dark"_s);
    }

    // As a member of the derived class, the harness is destroyed before the card in the base
    // class, so the QML never outlives the object it is bound to.
    QmlHarness harness;
    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
};

// One card goes through all the states in turn, so each step starts from what the previous one
// left.
TEST_F(FocusBriefCardRenderTest, EachBodyCollapsedAndWithTheBanner)
{
    // Holding the brief reply keeps the card loading long enough to inspect and grab. Nothing
    // calls appear() before the wait below: showing the item is what starts the load.
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array())));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    ASSERT_TRUE(load());
    ASSERT_TRUE(waitUntil([&] { return card->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return shown("focusBriefLoading"); }));
    EXPECT_TRUE(shown("focusBriefSpinner"));
    grabBoth(u"focus-brief-loading"_s);
    backend.releaseHeldReplies();
    settle();

    EXPECT_TRUE(shown("focusBriefMissing"));
    EXPECT_FALSE(shown("focusBriefRegenerate"));
    grabBoth(u"focus-brief-none"_s);

    // While a brief is being made the button turns into a spinner and waits.
    script(Json(), Json());
    backend.on("POST", "/functions/v1/generate-focus-brief",
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::object())));
    card->regenerate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.findItem(u"focusBriefGenerate"_s)->isEnabled());
    EXPECT_TRUE(shown("focusBriefSpinner"));
    grabBoth(u"focus-brief-generating"_s);
    // The request must have arrived before the release, so that there is a held reply to let go.
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("POST", "/functions/v1/generate-focus-brief").isEmpty(); }));
    backend.releaseHeldReplies();
    settle();

    script(briefRow("2026-12-17"), Json());
    card->appear();
    settle();
    EXPECT_TRUE(shown("focusBriefRegenerate")) << "a stale brief can be regenerated from the header";
    grabBoth(u"focus-brief-stale"_s);

    // The focus row has a draft and no confirmation, which brings up the banner that the collapsed
    // step below also needs.
    script(briefRow("2026-12-18"), focusRow(nullptr));
    card->appear();
    settle();
    EXPECT_TRUE(shown("focusBriefPriorities"));
    EXPECT_TRUE(shown("focusBriefDrift"));
    EXPECT_TRUE(shown("focusBriefBanner"));
    grabBoth(u"focus-brief-today-banner"_s);

    card->setExpanded(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("focusBriefBody"));
    EXPECT_TRUE(shown("focusBriefBanner")) << "the banner does not follow the chevron";
    grabBoth(u"focus-brief-collapsed"_s);
    // Opened again because the all-done section checked next is part of the body.
    card->setExpanded(true);

    // All three ids are dismissed, which leaves none visible for today's brief. The row still
    // carries its drift flags, so their absence on screen is the view's doing.
    script(briefRow("2026-12-18", Json::array({"P-1", "P-2", "P-3"})), Json());
    card->appear();
    settle();
    EXPECT_TRUE(shown("focusBriefAllDone"));
    EXPECT_FALSE(shown("focusBriefDrift")) << "no drift section once everything is done";
    grabBoth(u"focus-brief-all-done"_s);
}

} // namespace
} // namespace quorvel::test
