// Share → Email through the desktop portal on a private bus: a compose window opened only when the portal's
// Response says so; one it ends, or never answers, falls back to the mail link, and that opening nothing is said.
#include "EmailPortalStandIn.h"
#include "EventWait.h"
#include "PrivateSessionBus.h"

#include "NoteSharePicker.h"
#include "SafeLinkOpener.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class ShareEmailPortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.running()) << "no dbus-daemon could start";
        portalSide = bus.connect(u"email-portal-stand-in"_s);
        standIn = std::make_unique<EmailPortalStandIn>(*portalSide);
        ASSERT_TRUE(portalSide->registerObject(u"/org/freedesktop/portal/desktop"_s, standIn.get(),
                                               QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalSide->registerService(u"org.freedesktop.portal.Desktop"_s));
        client = bus.connect(u"email-portal-client"_s);
    }

    // What the portal's answer tells the picker: whether a compose window opened.
    std::optional<bool> composed(const QString &body)
    {
        std::optional<bool> opened;
        NoteSharePicker::portalComposer(*client)(body, [&opened](bool answer) { opened = answer; });
        EXPECT_TRUE(waitUntil([&] { return opened.has_value(); }, 20000)) << "the portal's answer was never heard";
        return opened;
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portalSide;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<EmailPortalStandIn> standIn;
};

TEST_F(ShareEmailPortalTest, OnlyAComposeWindowThePortalOpenedCountsAsOpened)
{
    const struct
    {
        const char *what;
        uint response;
        bool opened;
    } cases[] = {
        {"the mail program opened", 0, true},
        {"the user closed the portal's chooser", 1, true},
        {"the portal found no mail program", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standIn->response = c.response;
        EXPECT_EQ(composed(u"Plan"_s), c.opened);
    }
    EXPECT_EQ(standIn->bodies.constLast(), u"Plan"_s);
}

// A portal that takes the call and never answers, and no program for mail links: said within its bound.
TEST_F(ShareEmailPortalTest, APortalThatNeverAnswersAndNoMailProgramIsSaid)
{
    standIn->hold = true;
    QList<QUrl> launched;
    SafeLinkOpener opener([&launched](const QUrl &url) {
        launched << url;
        return true;
    },
                          [](const QString &) { return false; });
    NoteSharePicker picker;
    picker.setLinkOpener(&opener);
    picker.setComposeEmail(NoteSharePicker::portalComposer(*client, std::chrono::milliseconds(300)));
    picker.setText(u"Plan"_s);
    QSignalSpy failures(&picker, &NoteSharePicker::failed);
    picker.email();
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }, 20000)) << "Share → Email failed in silence";
    EXPECT_EQ(failures.at(0).at(0).toString(), SafeLinkOpener::mailNotOpenedSentence);
    EXPECT_TRUE(launched.isEmpty());
}

} // namespace
} // namespace quorvel::test
