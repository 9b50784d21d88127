#include "../mainwindow/RootViewFixture.h"
#include "EventWait.h"

#include "settings/account/AccountSettingsPageState.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using AccountSignOutTest = RootViewTest;

// The Account page's sign-out ends where the main window shows the sign-in screen.
TEST_F(AccountSignOutTest, SigningOutOnTheAccountPageBringsBackTheSignInScreen)
{
    auto root = makeRoot();
    root->appear();
    signIn();
    ASSERT_EQ(root->content(), u"window"_s);

    AccountSettingsPageState page(service, nullptr, nullptr, clock);
    ASSERT_TRUE(page.isAuthenticated());
    page.askToSignOut();
    page.signOut();
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return root->content() == u"signIn";
    }));
    EXPECT_FALSE(page.isAuthenticated());
    EXPECT_EQ(page.signOutError(), QString());
}

} // namespace
} // namespace quorvel::test
