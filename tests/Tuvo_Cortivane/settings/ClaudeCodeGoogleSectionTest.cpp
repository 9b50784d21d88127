#include "settings/claudecode/ClaudeCodeGoogleSectionState.h"

#include "ManualClock.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "integrations/GoogleConnectionManager.h"
#include "secrets/InMemorySecretStore.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;

const GoogleClient sectionClient{u"id.apps.googleusercontent.com"_s, u"secret"_s};

class ClaudeCodeGoogleSectionTest : public ::testing::Test
{
protected:
    void makeManager(const GoogleConnection &stored, std::optional<GoogleClient> shipped = std::nullopt)
    {
        if (stored.client || !stored.accounts.isEmpty())
            runTask(secrets->write(u"google"_s, stored.toJson()));
        GoogleConnectionManager::Collaborators collaborators;
        collaborators.secrets = secrets;
        collaborators.http = GoogleHTTP{&network, &clock, [](const QUrl &) { return QUrl(u"http://127.0.0.1:9/"_s); }};
        collaborators.previewOn = [this] { return preview; };
        collaborators.openBrowser = [](const QUrl &) { return true; };
        collaborators.chooseFile = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        collaborators.resourceClient = shipped;
        manager = std::make_unique<GoogleConnectionManager>(std::move(collaborators));
        state = std::make_unique<ClaudeCodeGoogleSectionState>(manager.get(), [this] { return preview; });
        runTask(manager->load());
    }

    void picture(const QString &name)
    {
        if (!harness.window()) {
            harness.engine().addImportPath(u"qrc:/"_s);
            harness.engine().rootContext()->setContextProperty(u"testSectionState"_s, state.get());
            QQuickWindow *window = harness.loadInline(R"(
                import QtQuick
                import QtQuick.Controls
                import TuvoCortivane
                import TuvoCortivane.Settings
                ApplicationWindow {
                    width: 560; height: 300; visible: true
                    ClaudeCodeGoogleSection { anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 16; sectionState: testSectionState }
                }
            )");
            if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
                window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
            ASSERT_NE(window, nullptr);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        harness.saveGrab(name);
    }

    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    ManualClock clock;
    QNetworkAccessManager network;
    bool preview = true;
    std::unique_ptr<GoogleConnectionManager> manager;
    std::unique_ptr<ClaudeCodeGoogleSectionState> state;
    // Gone before the state it shows.
    QmlHarness harness;
};

TEST_F(ClaudeCodeGoogleSectionTest, PreferenceOffShowsOnlyConnectedAccounts)
{
    preview = false;
    makeManager({});
    EXPECT_FALSE(state->shown());

    makeManager({sectionClient, {{u"ann@example.com"_s, u"r"_s}}});
    EXPECT_TRUE(state->shown());
    EXPECT_EQ(state->accounts(), QStringList{u"ann@example.com"_s});
    EXPECT_TRUE(state->footer().endsWith(u"Connecting another account is paused while Google reviews the app."_s));
    state->connectAccount();
    EXPECT_FALSE(state->isConnecting());
    picture(u"google-section-preference-off"_s);
}

TEST_F(ClaudeCodeGoogleSectionTest, PreferenceOnWithoutAClientAsksForTheFile)
{
    makeManager({});
    EXPECT_TRUE(state->shown());
    EXPECT_FALSE(state->hasClient());
    EXPECT_TRUE(state->footer().endsWith(u"choose Advanced, then continue to Tuvo."_s));
    picture(u"google-section-no-client"_s);
}

TEST_F(ClaudeCodeGoogleSectionTest, AClientWithoutAccountsOffersToConnectAndWaits)
{
    makeManager({sectionClient, {}});
    EXPECT_EQ(state->connectLabel(), u"Connect Google…"_s);
    EXPECT_TRUE(state->showReplace());
    picture(u"google-section-preference-on"_s);

    state->connectAccount();
    EXPECT_TRUE(state->isConnecting());
    ASSERT_TRUE(test::waitUntil([&] { return manager->isWaiting(); }, 10000));
    picture(u"google-section-connecting"_s);
    state->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !state->isConnecting(); }, 10000));
    EXPECT_EQ(state->error(), QString());
}

TEST_F(ClaudeCodeGoogleSectionTest, AccountRows)
{
    makeManager({sectionClient, {{u"ann@example.com"_s, u"r1"_s}}}, sectionClient);
    EXPECT_EQ(state->connectLabel(), u"Connect Another Account…"_s);
    EXPECT_FALSE(state->showReplace()) << "a shipped client is never replaced";
    picture(u"google-section-one-account"_s);
}

TEST_F(ClaudeCodeGoogleSectionTest, TwoAccountsAndAnErrorLine)
{
    makeManager({sectionClient, {{u"ann@example.com"_s, u"r1"_s}, {u"bob@example.com"_s, u"r2"_s}}});
    EXPECT_EQ(state->accounts().size(), 2);
    picture(u"google-section-two-accounts"_s);
    secrets->setFailing(true);
    state->disconnectAccount(1);
    ASSERT_TRUE(test::waitUntil([&] { return !state->error().isEmpty(); }, 10000));
    EXPECT_EQ(state->error(), u"Couldn't save that to the keyring."_s);
    EXPECT_EQ(state->accounts().size(), 2);
    picture(u"google-section-error"_s);
}

} // namespace
} // namespace quorvel::test
