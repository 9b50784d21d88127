// The clipboard copies of the connectors page on a real X server (Xvfb): a secret carries the hint
// clipboard managers skip and is taken back after a minute of virtual time, unless another program
// copied something since; and taken back at once when the account changes, under the new-token sheet or after it.
#include "EventWait.h"
#include "ManualClock.h"
#include "SignedInGatewayFixture.h"

#include "settings/connectors/ConnectorsSettingsPageState.h"
#include "settings/connectors/NewMCPTokenSheetState.h"
#include "settings/connectors/SecretClipboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Exercises SecretClipboard against a live X selection while a ManualClock supplies the time,
// first by itself and then behind the connectors page and its new-token sheet. The first fixture
// calls SecretClipboard directly and uses a second xcb connection to act as another program. The
// second has the page create a token from scripted backend replies, copies it through the sheet,
// then publishes an account change on the service. Time moves when a test advances the clock, but
// selection changes and backend replies need the event loop, so tests wait for those with
// waitUntil.
class SecretClipboardUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // nativeInterface gives null when Qt runs on a platform other than xcb, so the pointer is
        // checked before its connection. The fatal failure also keeps gtest from running the test
        // body.
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_FAIL() << "needs an X display: ctest runs this program under xvfb-run";
        clipboard = QGuiApplication::clipboard();
        // Known text goes in first, so a token read later must have come from the copy under test.
        clipboard->setText(u"before"_s);
    }

    // Another X client takes CLIPBOARD, as a user copying in another program does.
    xcb_window_t anotherProgramCopies(xcb_connection_t *other)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t window = xcb_generate_id(other);
        // X selections are owned by windows, so this client needs one, though it is never mapped.
        // Nothing here answers requests for its contents: tests can compare the owner but not read
        // text from it.
        xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_set_selection_owner(other, window, atom(other, "CLIPBOARD"), XCB_CURRENT_TIME);
        // xcb queues requests. The round trip inside atom() happens before the ownership request
        // is queued, so without this flush that request could stay unsent while the test waits for
        // the ownership to change.
        xcb_flush(other);
        return window;
    }

    static xcb_atom_t atom(xcb_connection_t *connection, const char *name)
    {
        // The 0 is only_if_exists, so the server creates a missing atom instead of returning none.
        // The call blocks for the reply, which the caller must free; a failed request gives null
        // and ends as XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return found;
    }

    // Asks the X server itself rather than Qt. Window ids are server-wide, so the result can be
    // compared with a window made on any connection; XCB_NONE means no owner or a failed request.
    static xcb_window_t clipboardOwner(xcb_connection_t *connection)
    {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom(connection, "CLIPBOARD")), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        free(reply);
        return owner;
    }

    ManualClock clock;
    QClipboard *clipboard = nullptr;
};

TEST_F(SecretClipboardUnderXvfbTest, ASecretCarriesTheHintAndIsTakenBackAfterAMinute)
{
    SecretClipboard copies(clipboard, clock);
    copies.copySecret(u"qvmcp_secret"_s);
    ASSERT_TRUE(clipboard->ownsClipboard());
    EXPECT_EQ(clipboard->text(), u"qvmcp_secret"_s);
    EXPECT_EQ(clipboard->mimeData()->data(u"x-kde-passwordManagerHint"_s), "secret") << "clipboard managers skip it";

    clock.advance(59s);
    EXPECT_EQ(clipboard->text(), u"qvmcp_secret"_s);
    // 59 s left the secret in place; this second brings the total to 60 and must trigger the
    // take-back.
    clock.advance(1s);
    EXPECT_TRUE(waitUntil([&] { return clipboard->text().isEmpty(); }));

    // A plain copy (the address) has no hint and stays.
    copies.copyText(u"https://mcp.example.test/mcp"_s);
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(u"x-kde-passwordManagerHint"_s));
    clock.advance(120s);
    EXPECT_EQ(clipboard->text(), u"https://mcp.example.test/mcp"_s);
}

TEST_F(SecretClipboardUnderXvfbTest, WhatAnotherProgramCopiedSinceIsLeftAlone)
{
    SecretClipboard copies(clipboard, clock);
    copies.copySecret(u"qvmcp_secret"_s);
    ASSERT_TRUE(clipboard->ownsClipboard());

    // A separate connection makes this a different client to the server, so Qt really loses the
    // selection. The null name selects the display in DISPLAY.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t window = anotherProgramCopies(other);
    // Qt learns of the loss from an X event, so the event loop has to run before the clock reaches
    // the minute.
    ASSERT_TRUE(waitUntil([&] { return !clipboard->ownsClipboard(); }));
    clock.advance(60s);
    // The same window still owning the selection shows that the take-back neither cleared it nor
    // claimed it again.
    EXPECT_EQ(clipboardOwner(other), window);
    // Disconnecting destroys the window and with it the ownership, so this must come after the
    // owner check.
    xcb_disconnect(other);

    // A later secret copy of this app's own replaces the first: only the last one's minute counts.
    copies.copySecret(u"first"_s);
    clock.advance(30s);
    copies.copySecret(u"second"_s);
    // Counting from the first copy, "second" is made at 30 s and due at 90 s. This step reaches 60
    // s, when a timer left from "first" would wrongly clear it; the next 30 s reach its own
    // minute.
    clock.advance(30s);
    EXPECT_EQ(clipboard->text(), u"second"_s);
    clock.advance(30s);
    EXPECT_TRUE(waitUntil([&] { return clipboard->text().isEmpty(); }));
}

class NewTokenSheetUnderXvfbTest : public SignedInGatewayTest
{
protected:
    void SetUp() override
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_FAIL() << "needs an X display: ctest runs this program under xvfb-run";
        clipboard = QGuiApplication::clipboard();
    }

    QClipboard *clipboard = nullptr;
};

TEST_F(NewTokenSheetUnderXvfbTest, AnAccountChangeTakesTheCopiedTokenBackAtOnce)
{
    using Json = nlohmann::ordered_json;
    signIn();
    backend.on("GET", "/rest/v1/mcp_tokens", ScriptedReply::json(200, Json::array()));
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    backend.on("POST", "/rest/v1/mcp_tokens",
               ScriptedReply::json(201, Json{{"id", "44444444-0000-4000-8000-000000000004"}, {"user_id", "x"},
                                             {"token_hash", "h"}, {"label", "Claude Desktop"}, {"scopes", Json::array()},
                                             {"last_used_at", nullptr}, {"revoked_at", nullptr},
                                             {"created_at", "2026-12-18T14:30:00+00:00"}, {"project_ids", nullptr}}));
    // This test does not call followAccount itself: the page is the one object here handed both
    // the service and the clipboard copies. Declaring copies first makes it outlive the page.
    SecretClipboard copies(clipboard, clock);
    ConnectorsSettingsPageState page(service, nullptr, copies, clock);
    page.appear();
    page.generateToken();
    ASSERT_TRUE(waitUntil([&] { return page.newTokenSheet() != nullptr; }));
    // The scripted reply holds a token_hash but no raw token, so the expected text is read from
    // the sheet, and before the account change, which removes the sheet.
    const QString token = page.newTokenSheet()->rawToken();
    page.newTokenSheet()->copyToken();
    ASSERT_EQ(clipboard->text(), token);

    Json other = sessionJson(0)["user"];
    // Only the id differs from the signed-in user, so the id alone must mark this as another
    // account. The clock is not advanced afterwards, so the minute cannot explain an empty
    // clipboard.
    other["id"] = "7c0ffee0-0000-4000-8000-0000000000cd";
    service.publishSignedIn(BackendUser::fromJson(other));
    EXPECT_TRUE(waitUntil([&] { return clipboard->text().isEmpty(); })) << "not a minute later: now";
    EXPECT_EQ(page.newTokenSheet(), nullptr);
}

// Copy, Done, then the account changes: the sheet is long closed (it is modal, so it always is before Sign Out can
// be reached), and with it the page may be gone too; the copied token still goes at once.
TEST_F(NewTokenSheetUnderXvfbTest, ACopiedTokenLeavesTheClipboardAtTheChangeAfterTheSheetClosed)
{
    using Json = nlohmann::ordered_json;
    const struct
    {
        const char *change;
        bool signsOut;
        bool pageKept;
    } cases[] = {{"sign-out, page kept", true, true},
                 {"sign-out, settings closed", true, false},
                 {"another account, page kept", false, true}};
    for (const auto &c : cases) {
        // Each pass ends signed out, so each later one signs in afresh here.
        if (!service.currentUserId())
            signIn();
        backend.on("GET", "/rest/v1/mcp_tokens", ScriptedReply::json(200, Json::array()));
        backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
        backend.on("POST", "/rest/v1/mcp_tokens",
                   ScriptedReply::json(201, Json{{"id", "44444444-0000-4000-8000-000000000004"}, {"user_id", "x"},
                                                 {"token_hash", "h"}, {"label", "Claude Desktop"}, {"scopes", Json::array()},
                                                 {"last_used_at", nullptr}, {"revoked_at", nullptr},
                                                 {"created_at", "2026-12-18T14:30:00+00:00"}, {"project_ids", nullptr}}));
        SecretClipboard copies(clipboard, clock);
        // Tied to the service directly, the take-back does not depend on the page, which the
        // second case destroys before signing out.
        copies.followAccount(service);
        // Held by pointer so that a case can destroy the page midway while copies lives on.
        auto page = std::make_unique<ConnectorsSettingsPageState>(service, nullptr, copies, clock);
        page->appear();
        page->generateToken();
        ASSERT_TRUE(waitUntil([&] { return page->newTokenSheet() != nullptr; })) << c.change;
        const QString token = page->newTokenSheet()->rawToken();
        page->newTokenSheet()->copyCommand();
        // Copied after the command, the token replaces it on the clipboard and is the text the
        // account change has to remove.
        page->newTokenSheet()->copyToken();
        page->newTokenSheet()->dismiss();
        ASSERT_EQ(page->newTokenSheet(), nullptr) << c.change;
        ASSERT_EQ(clipboard->text(), token) << c.change << ": Done leaves the copy for the user to paste";
        if (!c.pageKept)
            page.reset();

        if (c.signsOut) {
            service.publishSignedOut();
        } else {
            Json other = sessionJson(0)["user"];
            other["id"] = "7c0ffee0-0000-4000-8000-0000000000cd";
            service.publishSignedIn(BackendUser::fromJson(other));
        }
        EXPECT_TRUE(waitUntil([&] { return clipboard->text().isEmpty(); })) << c.change << ": not a minute later, now";
        // Runs in every case, so the one that switched accounts also leaves no user behind for the
        // next pass.
        service.publishSignedOut();
    }
}

} // namespace
} // namespace quorvel::test
