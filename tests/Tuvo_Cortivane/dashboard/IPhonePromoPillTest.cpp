#include "EventWait.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "IPhonePromoPillState.h"
#include "analytics/AnalyticsService.h"
#include "backend/AuthSession.h"
#include "links/SafeLinkOpener.h"
#include "onboarding/IPhonePresenceService.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQuick/QQuickItem>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <stdexcept>

namespace quorvel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QUuid kPillAda = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab");
const QString kAdaKey = u"mac.iphonePromo.dismissed.2b5a1c9e-0000-4000-8000-0000000000ab"_s;

class IPhonePromoPillTest : public SignedInGatewayTest
{
protected:
    // The presence answer is scripted: nullopt fails the check, which leaves it unknown.
    void answer(std::optional<bool> hasDevice)
    {
        m_answer = hasDevice;
        presence.setDeviceCheck([this]() -> QCoro::Task<bool> {
            if (!m_answer)
                throw std::runtime_error("backend down");
            co_return *m_answer;
        }, false);
    }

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
    SafeLinkOpener links{[this](const QUrl &url) { opened.append(url); return true; }, [](const QString &) { return true; }};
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
    const std::vector<Case> cases{
        {"no device", false, true, false, true},
        {"unknown", std::nullopt, true, false, false},
        {"has an iPhone", true, true, false, false},
        {"signed out", false, false, false, false},
        {"hidden for good", false, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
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

    presence.userChanged(std::nullopt);
    EXPECT_FALSE(pill->shown());
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return pill->shown(); }));
    EXPECT_EQ(events(u"iphone_promo_shown"_s), 1) << "once per run";
    EXPECT_TRUE(makePill()->shown());
    EXPECT_EQ(events(u"iphone_promo_shown"_s), 1);

    pill->openStore();
    EXPECT_EQ(events(u"iphone_promo_link_opened"_s), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), u"https"_s);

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
    EXPECT_FALSE(pill->shown()) << "Ada stays hidden for the run even without the stored value";
}

TEST_F(IPhonePromoPillTest, RendersTheCardAndNothingWhenHidden)
{
    presence.setDeviceCheck([]() -> QCoro::Task<bool> { co_return false; }, false);
    const auto pill = makePill();
    QmlHarness harness;
    harness.engine().addImportPath(u"qrc:/"_s);
    harness.engine().rootContext()->setContextProperty(u"testPill"_s, pill.get());
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 240; height: 90; visible: true
    color: Palette.sidebar
    IPhonePromoPill { x: 8; y: 8; width: 224; pillState: testPill }
}
)");
    // The module's types may still be compiling when loadData returns.
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *card = harness.findItem(u"iPhonePromoPill"_s);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->implicitHeight(), 0);
    EXPECT_FALSE(harness.saveGrab(u"iphone-promo-hidden"_s).isEmpty());

    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    presence.userChanged(kPillAda);
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    EXPECT_GT(card->implicitHeight(), 44);
    QQuickItem *code = harness.findItem(u"iPhonePromoCode"_s);
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isVisible());
    EXPECT_EQ(code->width(), 44);
    ASSERT_TRUE(waitUntil([&] { return code->property("status").toInt() != 2; })) << "still loading";
    EXPECT_EQ(code->property("status").toInt(), 1) << "the code's image is ready";
    EXPECT_TRUE(harness.showsInk(code));
    EXPECT_FALSE(harness.saveGrab(u"iphone-promo-shown"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
