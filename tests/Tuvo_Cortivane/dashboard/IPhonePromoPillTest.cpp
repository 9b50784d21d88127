/*
 * Checks when the card that offers the phone app may show, how hiding it is remembered, and how it
 * looks at the sidebar's foot. Each test scripts the answer of the device check, then signs a user
 * in with the auth service and tells the presence service about the same user, and the pill
 * follows both. Answers arrive through the event loop, so tests wait for a pill to show, and
 * process events before they claim that it does not. Analytics, opened links and preferences stay
 * in memory, where they can be counted.
 */
#include "EventWait.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "AccountCard.h"
#include "AppAppearance.h"
#include "IPhonePromoPillState.h"
#include "analytics/AnalyticsService.h"
#include "backend/AuthSession.h"
#include "links/SafeLinkOpener.h"
#include "onboarding/phone/IPhonePresenceService.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQuick/QQuickItem>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <stdexcept>

namespace quorvel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The key below is a fixed prefix followed by this id in lower case without braces. It is spelled
// out rather than computed, so a change in how keys are built makes the tests fail instead of
// passing unnoticed.
const QUuid kPillAda = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab");
const QString kAdaKey = u"mac.iphonePromo.dismissed.2b5a1c9e-0000-4000-8000-0000000000ab"_s;

// The pills made here share the fixture's services. A second pill therefore behaves like one made
// later: it sees the same stored choices and the same "already reported" flag.
class IPhonePromoPillTest : public SignedInGatewayTest
{
protected:
    // The presence answer is scripted: nullopt fails the check, which leaves it unknown.
    void answer(std::optional<bool> hasDevice)
    {
        // The check reads the member when it runs, so the answer is kept in the fixture rather
        // than in a local that would be gone by then.
        m_answer = hasDevice;
        presence.setDeviceCheck([this]() -> QCoro::Task<bool> {
            if (!m_answer)
                throw std::runtime_error("backend down");
            co_return *m_answer;
        }, false);
    }

    // The pill gets pointers to the fixture's members and must not outlive them. A local pill ends
    // with the test body, before the fixture does.
    std::unique_ptr<IPhonePromoPillState> makePill()
    {
        return std::make_unique<IPhonePromoPillState>(
            IPhonePromoPillState::Services{&presence, &service, &preferences, &analytics, &links, &shownReported});
    }

    qsizetype events(const QString &name) const { return analytics.tracked(name).size(); }

    IPhonePresenceService presence{nullptr};
    InMemoryPreferences preferences;
    InMemoryAnalyticsService analytics;
    QList<QUrl> opened;
    // Addresses are recorded instead of being opened, so no browser starts and a test can look at
    // what would have been opened.
    SafeLinkOpener links{[this](const QUrl &url) { opened.append(url); return true; }, [](const QString &) { return true; }};
    // Handed to each pill by pointer. It lives outside them, which is what lets a second pill know
    // that the showing was already reported.
    bool shownReported = false;
    std::optional<bool> m_answer;
};

TEST_F(IPhonePromoPillTest, ShowsOnlyOnADefiniteNoForASignedInUserWhoHasNotHiddenIt)
{
    struct Case
    {
        const char *name;
        std::optional<bool> hasDevice;
        bool signedIn;
        bool stored;
        bool shown;
    };
    // The first row is the one that shows; each later row changes a single input, so a failure
    // points to the condition that was not respected.
    const std::vector<Case> cases{
        {"no device", false, true, false, true},
        {"unknown", std::nullopt, true, false, false},
        {"has an iPhone", true, true, false, false},
        {"signed out", false, false, false, false},
        {"hidden for good", false, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, with no stored choice and no user for the presence service,
        // so nothing from the case before can decide the result.
        service.publishSignedOut();
        preferences.remove(kAdaKey);
        if (c.stored)
            preferences.setBool(kAdaKey, true);
        answer(c.hasDevice);
        presence.userChanged(std::nullopt);
        const auto pill = makePill();
        if (c.signedIn) {
            service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
            presence.userChanged(kPillAda);
        }
        // Most cases expect a hidden pill, and waiting for that would succeed at once, before the
        // answer had arrived. Processing the events gives a wrong showing its chance to appear.
        QCoreApplication::processEvents();
        EXPECT_EQ(pill->shown(), c.shown);
    }
}

TEST_F(IPhonePromoPillTest, ShownOncePerRunAndHidingIsKeptPerUser)
{
    answer(false);
    presence.setDeviceCheck([]() -> QCoro::Task<bool> { co_return false; }, false);
    const auto pill = makePill();
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return pill->shown(); }));
    EXPECT_EQ(events(u"iphone_promo_shown"_s), 1);

    // Losing the user hides the pill and the same user brings it back, which would be a second
    // showing if each one were counted.
    presence.userChanged(std::nullopt);
    EXPECT_FALSE(pill->shown());
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return pill->shown(); }));
    EXPECT_EQ(events(u"iphone_promo_shown"_s), 1) << "once per run";
    // A new pill shows without a wait, because the presence service already has its answer. The
    // count stays at 1 through the shared flag.
    EXPECT_TRUE(makePill()->shown());
    EXPECT_EQ(events(u"iphone_promo_shown"_s), 1);

    pill->openStore();
    EXPECT_EQ(events(u"iphone_promo_link_opened"_s), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), u"https"_s);

    // Hiding does three things at once: the pill goes, the choice is stored under the user's key,
    // and the event is counted. A new pill then reads the stored choice.
    pill->dismiss();
    EXPECT_FALSE(pill->shown());
    EXPECT_EQ(preferences.boolValue(kAdaKey), true);
    EXPECT_EQ(events(u"iphone_promo_dismissed"_s), 1);
    EXPECT_FALSE(makePill()->shown()) << "hidden after a restart too";

    // Another account on this computer is not hidden by Ada's choice, even in this run.
    preferences.remove(kAdaKey);
    const QUuid bea = QUuid::fromString(u"3c6b2d0f-0000-4000-8000-0000000000cd");
    EXPECT_FALSE(preferences.contains(IPhonePromoPillState::dismissedKey(bea)));
    EXPECT_EQ(IPhonePromoPillState::dismissedKey(kPillAda), kAdaKey);
    // The stored value has been removed, so this pill can stay hidden only by its own memory of
    // the run.
    EXPECT_FALSE(pill->shown()) << "Ada stays hidden for the run even without the stored value";
}

TEST_F(IPhonePromoPillTest, AnotherAccountStillSeesTheCardAfterTheFirstHidItForTheRun)
{
    // The presence answer follows the account: no iPhone on either.
    presence.setDeviceCheck([]() -> QCoro::Task<bool> { co_return false; }, false);
    const auto pill = makePill();
    const QUuid bea = QUuid::fromString(u"3c6b2d0f-0000-4000-8000-0000000000cd");
    // A copy of the first user with another id. The id must be the same one that the presence
    // service is told, since the choice is kept by id.
    BackendUser beaUser = BackendUser::fromJson(sessionJson(0)["user"]);
    beaUser.id = u"3c6b2d0f-0000-4000-8000-0000000000cd"_s;

    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return pill->shown(); }));
    pill->dismiss();
    EXPECT_FALSE(pill->shown());

    // The account changes without a sign-out in between, so the pill has to judge the new user
    // afresh and not carry the dismissal over.
    service.publishSignedIn(beaUser);
    presence.userChanged(bea);
    ASSERT_TRUE(waitUntil([&] { return pill->shown(); })) << "Ada's choice is hers alone";
    EXPECT_FALSE(preferences.contains(IPhonePromoPillState::dismissedKey(bea)));

    // Back to Ada, whose stored choice is gone: the run still remembers it for her.
    preferences.remove(kAdaKey);
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    presence.userChanged(kPillAda);
    // Lets the presence answer for Ada arrive, so that the pill is hidden by her choice and not
    // merely because the answer is still open.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill->shown());
}

// The sidebar's foot as the main window lays it out: the update notice (none here), the card, the account.
class IPhonePromoPillRenderTest : public IPhonePromoPillTest
{
protected:
    // The appearance is shared by the whole process and would otherwise stay forced for later
    // tests. The members still exist while this runs.
    ~IPhonePromoPillRenderTest() override { AppAppearance::shared().setForced(m_appearanceBefore); }

    // Gives null when no window comes up, so the caller must assert it. The pill and the account
    // go into the context first, because the QML reads them while it loads.
    QQuickWindow *loadFoot()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"testPill"_s, pill.get());
        harness.engine().rootContext()->setContextProperty(u"testAccount"_s, &account);
        QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dashboard
import TuvoCortivane.MainWindow
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
ApplicationWindow {
    width: 240; height: 170; visible: true
    color: Palette.sidebar
    ColumnLayout {
        objectName: "sidebarFooter"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 6
        UpdateBanner { Layout.fillWidth: true; availableVersion: "" }
        IPhonePromoPill { Layout.fillWidth: true; pillState: testPill }
        AccountCardView { Layout.fillWidth: true; card: testAccount }
    }
}
)");
        // The module's types may still be compiling when loadData returns.
        if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return window;
    }

    // Until the card's entrance or exit has finished.
    bool settled(QQuickItem *card, double presence)
    {
        return waitUntil([&] { return card->property("presence").toDouble() == presence; }, 5000);
    }

    // Read before the test forces an appearance. The harness comes last in this group, so the
    // window is destroyed before the pill and the account it shows.
    const std::optional<ColorAppearance> m_appearanceBefore = AppAppearance::shared().forced();
    std::unique_ptr<IPhonePromoPillState> pill = makePill();
    AccountCard account{service};
    QmlHarness harness;
};

TEST_F(IPhonePromoPillRenderTest, DrawsTheCardInLightAndDarkAndNothingWhenHidden)
{
    AppAppearance::shared().setForced(ColorAppearance::light);
    presence.setDeviceCheck([]() -> QCoro::Task<bool> { co_return false; }, false);
    QQuickWindow *window = loadFoot();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *card = harness.findItem(u"iPhonePromoPill"_s);
    QQuickItem *account = harness.findItem(u"accountCard"_s);
    ASSERT_TRUE(card && account);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->implicitHeight(), 0);
    QQuickItem *foot = harness.findItem(u"sidebarFooter"_s);
    ASSERT_TRUE(foot);
    // Taken while the card is hidden and takes no height, as the base for the comparison once it
    // is shown.
    const qreal footAlone = foot->height();
    EXPECT_FALSE(harness.saveGrab(u"iphone-promo-hidden"_s).isEmpty());

    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    ASSERT_TRUE(settled(card, 1)) << "the card comes in";
    EXPECT_GT(card->implicitHeight(), 44);
    // At least, not exactly: the layout also adds its spacing of 6 for the item that has become
    // visible.
    EXPECT_GE(foot->height(), footAlone + card->height()) << "the card takes its room in the foot";
    EXPECT_LE(card->mapToScene({0, card->height()}).y(), account->mapToScene({0, 0}).y()) << "above the account";
    QQuickItem *code = harness.findItem(u"iPhonePromoCode"_s);
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isVisible());
    EXPECT_EQ(code->width(), 44);
    EXPECT_FALSE(code->smooth()) << "hard module edges";
    EXPECT_EQ(code->property("radius").toDouble(), 4);
    EXPECT_FALSE(code->property("image").value<QImage>().isNull());
    EXPECT_TRUE(harness.showsInk(code));
    EXPECT_FALSE(harness.saveGrab(u"iphone-promo-shown"_s).isEmpty());

    // Kept for comparison with the dark picture, which is taken from the same window with only the
    // appearance changed.
    const QImage light = harness.grab();

    AppAppearance::shared().setForced(ColorAppearance::dark);
    const QImage dark = harness.grab();
    EXPECT_FALSE(harness.saveGrab(u"iphone-promo-shown-dark"_s).isEmpty());
    // A point 6 in from the card's lower right corner. Scene positions are used directly as pixel
    // positions, so the picture must have one pixel for each scene unit.
    const QPoint cardPoint = card->mapToScene({card->width() - 6, card->height() - 6}).toPoint();
    EXPECT_LT(dark.pixelColor(cardPoint).lightness(), light.pixelColor(cardPoint).lightness());
    // The code keeps its light margin, and its corner is cut round: the dark card shows through there.
    const QColor margin = dark.pixelColor(code->mapToScene({22, 0}).toPoint());
    // The code is 44 wide, so (22, 0) is the middle of its top edge and must stay light. (0, 0)
    // lies in the corner that the radius of 4 cuts away, so the dark card is seen there.
    EXPECT_GT(margin.lightness(), 200);
    EXPECT_LT(dark.pixelColor(code->mapToScene({0, 0}).toPoint()).lightness(), 128);

    // The close button takes the card away with its short exit.
    QQuickItem *hide = harness.findItem(u"iPhonePromoHide"_s);
    ASSERT_TRUE(hide);
    QTest::mouseClick(window, Qt::LeftButton, {}, hide->mapToScene({hide->width() / 2, hide->height() / 2}).toPoint());
    // The state changes at once while the card is still leaving: `closing` is true until the exit
    // ends, and only then do the visibility and the height go.
    EXPECT_FALSE(pill->shown());
    EXPECT_TRUE(card->property("closing").toBool());
    ASSERT_TRUE(settled(card, 0));
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->implicitHeight(), 0);
    EXPECT_FALSE(card->property("closing").toBool());
    EXPECT_TRUE(opened.isEmpty()) << "the close symbol does not open the store";
}

} // namespace
} // namespace quorvel::test
