/*
 * Checks the connectors settings page from three sides: its wording functions on fixed inputs, its
 * state object against scripted HTTP replies, and the QML page drawn from that state. The state
 * tests sign in, script the replies, build the page state and then run the event loop through
 * waitUntil until the loads have settled. Order matters there, because a reply has to be scripted
 * before the call that triggers its request. The fixture's service, backend and clock are shared
 * by the page, the clipboard and the test body, so an account change published on the service
 * reaches the page directly. The last group inherits that fixture and puts the page in a real
 * window to check visibility, focus and key handling.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "account/ConnectorTokenGateway.h"
#include "account/MCPConnector.h"
#include "settings/account/AccountSettingsPageState.h"
#include "settings/connectors/ConnectorsSettingsPageState.h"
#include "settings/connectors/NewMCPTokenSheetState.h"
#include "settings/connectors/SecretClipboard.h"
#include "support/RelativeDateFormat.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The final letter is upper case on purpose-neutral input: QUuid parses it to a value and prints
// lower case, so requests and replies carry "...00b" where this text has "...00B".
const QUuid alpha(u"{aaaaaaaa-0000-4000-8000-00000000000A}"_s);
const QUuid beta(u"{bbbbbbbb-0000-4000-8000-00000000000B}"_s);
// These two ids appear in no project list below, which is how the tests represent a project that
// was deleted while a token or a choice still refers to it.
const QUuid gone(u"{dddddddd-0000-4000-8000-00000000000D}"_s);
const QUuid gone2(u"{eeeeeeee-0000-4000-8000-00000000000E}"_s);
// Differs from the user id that the signed-in fixture user has, so publishing a user with this id
// counts as a change of account.
constexpr auto otherUserId = "7c0ffee0-0000-4000-8000-0000000000cd";

Project project(const QUuid &id, const QString &name)
{
    Project made;
    made.id = id;
    made.name = name;
    return made;
}

// Builds one row as the REST endpoint returns it. The ids go out without braces, since QUuid's
// default text form would add them.
Json projectRow(const QUuid &id, const std::string &name, const std::string &updatedAt = "2026-01-05T09:00:00+00:00")
{
    return {{"id", id.toString(QUuid::WithoutBraces).toStdString()}, {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"name", name}, {"created_at", "2026-01-01T09:00:00+00:00"}, {"updated_at", updatedAt}};
}

// A null projectIds means the token is not limited to projects, and a null lastUsed means it was
// never used. The row has user_id "x" and is still listed by the page, so limiting the list to one
// account is the query's work, not a filter on the rows.
Json tokenRow(const std::string &id, const std::string &label, Json projectIds = nullptr, Json lastUsed = nullptr)
{
    return {{"id", id}, {"user_id", "x"}, {"token_hash", "h"}, {"label", label}, {"scopes", Json::array()},
            {"last_used_at", lastUsed}, {"revoked_at", nullptr}, {"created_at", "2026-12-18T14:30:00+00:00"},
            {"project_ids", projectIds}};
}

TEST(ConnectorsSettingsWording, AccessLabelReachLineAndCommand)
{
    const QList<Project> projects{project(alpha, u"Alpha"_s), project(beta, u"Beta"_s)};
    // Chosen ids with no matching project are left out before the label is picked. {gone, beta}
    // therefore leaves one known project, which is named, {gone} leaves none and reads like an
    // empty choice, and two known projects are counted instead of named.
    const struct
    {
        QList<QUuid> chosen;
        QString label;
    } access[] = {{{}, u"Whole dodor"_s},
                  {{gone}, u"Whole dodor"_s},
                  {{beta}, u"Only: Beta"_s},
                  {{gone, beta}, u"Only: Beta"_s},
                  {{beta, alpha}, u"Only: 2 projects"_s}};
    for (const auto &row : access)
        EXPECT_EQ(ConnectorsSettingsPageState::accessMenuLabelFor(row.chosen, projects), row.label) << row.label.toStdString();

    const QHash<QUuid, QString> names{{alpha, u"Alpha"_s}, {beta, u"Beta"_s}};
    // Each row has the line expected once the project names are loaded and the one expected
    // before. Until then a missing name can't be told from a deleted project, so {beta, gone}
    // reads "Only: 2 projects" first and "Only: Beta (+1 deleted)" afterwards. No id list at all
    // gives no line in either case.
    const struct
    {
        std::optional<QList<QUuid>> ids;
        std::optional<QString> loaded;
        std::optional<QString> before;
    } reach[] = {{std::nullopt, std::nullopt, std::nullopt},
                 {QList<QUuid>{alpha}, u"Only: Alpha"_s, u"Only: 1 project"_s},
                 {QList<QUuid>{alpha, beta}, u"Only: Alpha, Beta"_s, u"Only: 2 projects"_s},
                 {QList<QUuid>{beta, gone}, u"Only: Beta (+1 deleted)"_s, u"Only: 2 projects"_s},
                 {QList<QUuid>{gone}, u"No access: its project was deleted"_s, u"Only: 1 project"_s},
                 {QList<QUuid>{gone, gone2}, u"No access: its projects were deleted"_s, u"Only: 2 projects"_s}};
    for (const auto &row : reach) {
        MCPTokenRecord token;
        token.projectIds = row.ids;
        EXPECT_EQ(ConnectorsSettingsPageState::scopeSummary(token, names, true), row.loaded);
        // The same filled name table is passed as above, so the flag alone decides that names are
        // not used yet.
        EXPECT_EQ(ConnectorsSettingsPageState::scopeSummary(token, names, false), row.before);
    }

    // The quotes around the header are part of the expected text: it contains spaces, and a shell
    // would otherwise split it into several arguments.
    EXPECT_EQ(NewMCPTokenSheetState::claudeCodeCommandFor(u"https://mcp.example.test/mcp"_s, u"qvmcp_abc"_s),
              u"claude mcp add --transport http tuvo https://mcp.example.test/mcp --header \"Authorization: Bearer qvmcp_abc\""_s);
}

TEST(ConnectorsSettingsWording, UsageLineWithAFixedClock)
{
    const QDateTime now = QDateTime::fromString(u"2026-12-19T15:00:00Z"_s, Qt::ISODate);
    MCPTokenRecord token;
    // Converted to local time, 09:05 UTC falls on 2 or 3 December for offsets from -12 to +14
    // hours. Month and year can thus be literal in the pattern below, while day and hour have to
    // stay open.
    token.createdAt = QDateTime::fromString(u"2026-12-03T09:05:00Z"_s, Qt::ISODate).toLocalTime();
    // Keeps the part before the first separator, which does not depend on use and serves as the
    // expected prefix for the rows below. The pattern names U+202F separately because some locale
    // data puts that narrow space before AM or PM and \s does not match it by default.
    const QString created = ConnectorsSettingsPageState::usageLine(token, now, u"en_US"_s).section(u" · "_s, 0, 0);
    // "Created Dec 3, 2026, 9:05 AM" in this computer's zone: the abbreviated month, the day, the year, a time.
    EXPECT_TRUE(QRegularExpression(u"^Created Dec \\d{1,2}, 2026, \\d{1,2}:\\d\\d[\\s\\x{202F}]?[AP]M$"_s).match(created).hasMatch())
        << created.toStdString();

    // The ages are not all whole units, so the rounding shows: 2 * 3600 + 100 is 7300 seconds and
    // still reads "2 hours ago", and 86460 seconds reads "yesterday" rather than a count of one
    // day.
    const struct
    {
        std::optional<qint64> secondsAgo;
        QString tail;
    } usage[] = {{std::nullopt, u" · Never used"_s},
                 {2 * 3600 + 100, u" · Last used 2 hours ago"_s},
                 {86400 + 60, u" · Last used yesterday"_s},
                 {3 * 86400, u" · Last used 3 days ago"_s},
                 {60, u" · Last used 1 minute ago"_s}};
    for (const auto &row : usage) {
        // One token object is reused for the rows, so the empty case has to clear the field;
        // otherwise a row without a last use would inherit the time of the row before it.
        if (row.secondsAgo)
            token.lastUsedAt = now.addSecs(-*row.secondsAgo);
        else
            token.lastUsedAt.reset();
        const QString line = ConnectorsSettingsPageState::usageLine(token, now, u"en_US"_s);
        EXPECT_TRUE(line.startsWith(created) && line.endsWith(row.tail)) << line.toStdString();
    }
    // The words come from the locale, not from a table of English.
    EXPECT_EQ(namedRelativeDate(now.addDays(-1), now, u"de_DE"_s), u"gestern"_s);
    EXPECT_EQ(namedRelativeDate(now.addSecs(-7200), now, u"fr_FR"_s), u"il y a 2 heures"_s);
}

TEST(ConnectorsSettingsWording, ProjectsSortLocalizedIgnoringCaseAndKeepTiesInOrder)
{
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    // The input order is chosen so that a plain code point sort would fail: it would put "Émile"
    // after "zeta", since É has a higher code than z, and "beta" ahead of "alpha".
    const QList<Project> sorted = ConnectorsSettingsPageState::sortedByName(
        {project(QUuid::createUuid(), u"zeta"_s), project(first, u"Alpha"_s), project(QUuid::createUuid(), u"beta"_s),
         project(second, u"alpha"_s), project(QUuid::createUuid(), u"Émile"_s)},
        QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList names;
    for (const Project &p : sorted)
        names << p.name;
    EXPECT_EQ(names, (QStringList{u"Alpha"_s, u"alpha"_s, u"beta"_s, u"Émile"_s, u"zeta"_s}));
    // "Alpha" and "alpha" compare equal when case is ignored, so their order can only come from
    // the input. The ids confirm that the one given first stays first.
    EXPECT_EQ(sorted[0].id, first);
    EXPECT_EQ(sorted[1].id, second);
}

TEST(NewMCPTokenSheet, EachCopyButtonKeepsItsOwnCopiedFlag)
{
    ManualClock clock;
    // The clock and the clipboard are declared ahead of the sheet, so they are destroyed after it.
    SecretClipboard clipboard(nullptr, clock);
    MCPTokenRecord record;
    NewMCPTokenSheetState sheet(NewTokenPayload{u"qvmcp_x"_s, record}, std::nullopt, clipboard);
    EXPECT_EQ(sheet.scopeLine(), QString()) << "a whole-dodor token has no lock line";
    int changes = 0;
    QObject::connect(&sheet, &NewMCPTokenSheetState::copiedChanged, [&] { ++changes; });
    sheet.copyURL();
    sheet.copyToken();
    sheet.copyToken();
    EXPECT_TRUE(sheet.urlCopied());
    EXPECT_TRUE(sheet.tokenCopied());
    EXPECT_FALSE(sheet.commandCopied());
    // Three copies give two signals: the URL flag and the token flag each change once, and the
    // second copyToken() finds its flag already set.
    EXPECT_EQ(changes, 2);
}

// Holds one page state on top of the signed-in gateway fixture. A test calls signIn(), scripts its
// replies and then makePage(), in that order, because makePage() starts the loads.
class ConnectorsSettingsPageTest : public SignedInGatewayTest
{
protected:
    // Scripts three tokens, of which the page lists two: "Laptop", limited to one living and one
    // deleted project, and "Script" without a limit. The "Share Extension (iOS)" row is there to
    // be filtered out. The projects arrive with "beta" first so that sorting by name has a visible
    // effect.
    void scriptAccount()
    {
        backend.on("GET", "/rest/v1/mcp_tokens",
                   ScriptedReply::json(200, Json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Laptop",
                                                                  Json::array({alpha.toString(QUuid::WithoutBraces).toStdString(),
                                                                               gone.toString(QUuid::WithoutBraces).toStdString()})),
                                                         tokenRow("22222222-0000-4000-8000-000000000002", "Share Extension (iOS)"),
                                                         tokenRow("33333333-0000-4000-8000-000000000003", "Script")})));
        backend.on("GET", "/rest/v1/projects",
                   ScriptedReply::json(200, Json::array({projectRow(beta, "beta"), projectRow(alpha, "Alpha")})));
    }

    void makePage()
    {
        page = std::make_unique<ConnectorsSettingsPageState>(service, nullptr, clipboard, clock);
        page->appear();
    }

    // Tokens and projects load through separate requests that may finish in either order. Scope
    // lines read differently until the project names are in, so a test that looks at them has to
    // wait for both.
    bool settled() const { return !page->isLoadingTokens() && page->projectsLoaded(); }

    QStringList labels() const
    {
        QStringList shown;
        for (const MCPTokenRecord &token : page->tokenList())
            shown << token.label;
        return shown;
    }

    // Built from the clock of the base class, which is constructed before the members of this
    // class.
    SecretClipboard clipboard{nullptr, clock};
    // Declared after the clipboard that is handed to it, so the page state is destroyed first.
    std::unique_ptr<ConnectorsSettingsPageState> page;
};

TEST_F(ConnectorsSettingsPageTest, TheListShowsActiveTokensWithReachAndTheProjectsInNameOrder)
{
    signIn();
    scriptAccount();
    makePage();
    // Checked before the event loop runs: appear() raises the loading flag at once, not when the
    // request goes out or is answered.
    EXPECT_TRUE(page->isLoadingTokens());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(labels(), (QStringList{u"Laptop"_s, u"Script"_s})) << "the phone app's own token is not listed";
    const QList<RecordedRequest> selects = backend.requestsTo("GET", "/rest/v1/mcp_tokens");
    ASSERT_EQ(selects.size(), 1);
    // The account restriction and the newest-first order are asked of the server, so both must be
    // in the query text.
    EXPECT_TRUE(selects[0].rawQuery.contains("user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab")) << selects[0].rawQuery.constData();
    EXPECT_TRUE(selects[0].rawQuery.contains("order=created_at.desc")) << selects[0].rawQuery.constData();
    // value(0) gives a default project when the list is empty, so a failed load ends in a failed
    // comparison instead of an out-of-range access.
    EXPECT_EQ(page->projects().value(0).name, u"Alpha"_s);
    EXPECT_EQ(page->tokens().value(0).toMap().value(u"scope"_s), u"Only: Alpha (+1 deleted)"_s);
    // "Script" has null project_ids, for which there is no scope line; the row still carries a
    // usage text.
    EXPECT_EQ(page->tokens().value(1).toMap().value(u"scope"_s), QString());
    EXPECT_TRUE(page->tokens().value(1).toMap().value(u"usage"_s).toString().endsWith(u" · Never used"_s));
    EXPECT_EQ(page->accessMenuHelp(), u"Choose what this token can reach"_s);
    EXPECT_TRUE(page->accessMenuEnabled());
}

TEST_F(ConnectorsSettingsPageTest, LastUsedReadsAsEnglishUnderTheCLocale)
{
    signIn();
    // Taken from the test's clock, not from the system time, so the age the page works out is one
    // hour. The text drops fractions of a second, which can only make the age slightly longer and
    // leaves it at "1 hour ago".
    const std::string hourAgo = clock.now().addSecs(-3600).toUTC().toString(Qt::ISODate).toStdString();
    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::json(200, Json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Laptop", nullptr, hourAgo)})));
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    // A default-constructed QLocale is the current default, kept here so it can be put back.
    const QLocale previous;
    // The default locale is process-wide, so later tests in the same run would see this change
    // too.
    QLocale::setDefault(QLocale::c());
    makePage();
    // The result is stored instead of asserted here. A failing ASSERT returns from the test at
    // once and would skip the line that restores the locale.
    const bool loaded = waitUntil([&] { return settled(); });
    const QString usage = page->tokens().value(0).toMap().value(u"usage"_s).toString();
    QLocale::setDefault(previous);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(usage.endsWith(u" · Last used 1 hour ago"_s)) << usage.toStdString();
}

TEST_F(ConnectorsSettingsPageTest, GenerateSendsTheTrimmedLabelAndKnownProjectsThenShowsTheTokenOnce)
{
    signIn();
    scriptAccount();
    makePage();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));

    // A label of white space is empty after trimming, so Generate is off and calling
    // generateToken() anyway starts nothing.
    page->setNewTokenLabel(u" \t "_s);
    EXPECT_FALSE(page->canGenerate());
    page->generateToken();
    EXPECT_FALSE(page->isGenerating());

    page->setNewTokenLabel(u"  Support agent\t"_s);
    page->setProjectChosen(beta.toString(), true);
    page->setProjectChosen(gone.toString(), true); // chosen before a reload: dropped at generation
    // Choosing beta a second time must not add it twice; the request body checked further down
    // lists it once.
    page->setProjectChosen(beta.toString(), true);
    page->setProjectChosen(alpha.toString(), true);
    // Three ids are chosen by now, beta, gone and alpha. The label counts the two that match a
    // loaded project.
    EXPECT_EQ(page->accessMenuLabel(), u"Only: 2 projects"_s);
    EXPECT_TRUE(page->accessCaption().startsWith(u"The token can only search, read and add notes in the chosen projects."_s));
    page->setProjectChosen(alpha.toString(), false);
    EXPECT_EQ(page->accessMenuLabel(), u"Only: beta"_s);
    // The caption counts every chosen id, the unknown one too.
    EXPECT_TRUE(page->accessCaption().contains(u"chosen projects."_s));

    backend.on("POST", "/rest/v1/mcp_tokens",
               ScriptedReply::json(201, tokenRow("44444444-0000-4000-8000-000000000004", "Support agent",
                                                 Json::array({beta.toString(QUuid::WithoutBraces).toStdString()}))));
    // Forgets the requests of the first load, so the counts below cover only what generating
    // causes.
    backend.clearRequests();
    page->generateToken();
    // Both flags change before the call returns. Generate is off although the label is still
    // filled in, which keeps a second press from creating a second token.
    EXPECT_TRUE(page->isGenerating());
    EXPECT_FALSE(page->canGenerate());
    ASSERT_TRUE(waitUntil([&] { return page->newTokenSheet() != nullptr; }));
    const QList<RecordedRequest> inserts = backend.requestsTo("POST", "/rest/v1/mcp_tokens");
    ASSERT_EQ(inserts.size(), 1);
    // This header asks the server to send the inserted row back in its answer, which is the form
    // the scripted 201 reply has.
    EXPECT_TRUE(inserts[0].header("Prefer").contains("return=representation")) << inserts[0].header("Prefer").constData();
    const Json body = inserts[0].json();
    EXPECT_EQ(body["label"], "Support agent");
    // What is left of the choice: alpha was taken back, gone matches no loaded project, and beta
    // is written once without braces in lower case.
    EXPECT_EQ(body["project_ids"], Json::array({"bbbbbbbb-0000-4000-8000-00000000000b"}));
    EXPECT_FALSE(body.contains("scopes"));

    NewMCPTokenSheetState *sheet = page->newTokenSheet();
    // The scripted reply contains a token_hash but no raw token, so the text matched here was made
    // on the client. It is the prefix followed by exactly 43 URL-safe characters.
    EXPECT_TRUE(QRegularExpression(u"^qvmcp_[A-Za-z0-9_-]{43}$"_s).match(sheet->rawToken()).hasMatch());
    EXPECT_EQ(sheet->scopeLine(), u"Only: beta. It can search, read and add notes there, and nothing else."_s);
    EXPECT_EQ(sheet->claudeCodeCommand(),
              u"claude mcp add --transport http tuvo "_s + MCPConnector::serverURL + u" --header \"Authorization: Bearer "_s
                  + sheet->rawToken() + u"\""_s);
    // Success resets the form: the label goes back to its default and the project choice is empty
    // again. After a failure both are kept, as a later test checks.
    EXPECT_EQ(page->newTokenLabel(), u"Claude Desktop"_s);
    EXPECT_EQ(page->accessMenuLabel(), u"Whole dodor"_s);
    EXPECT_TRUE(page->isLoadingTokens()) << "the list reloads behind the sheet";
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingTokens(); }));
    // The one list request since clearRequests() is the reload after the creation.
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/mcp_tokens").size(), 1);

    // A QPointer turns null when its object is destroyed. The page lets go of the sheet as soon as
    // it is dismissed, but the object may live until the event loop runs again, so its end is
    // waited for and the plain pointer must not be used afterwards.
    QPointer<NewMCPTokenSheetState> watched(sheet);
    sheet->dismiss();
    EXPECT_EQ(page->newTokenSheet(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); })) << "the token goes with the sheet";
}

TEST_F(ConnectorsSettingsPageTest, FailuresKeepWhatIsShownAndSayWhichStepFailed)
{
    signIn();
    scriptAccount();
    makePage();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));

    backend.on("PATCH", "/rest/v1/mcp_tokens", ScriptedReply::json(500, {{"message", "down"}}));
    page->revokeToken(u"33333333-0000-4000-8000-000000000003"_s);
    ASSERT_TRUE(waitUntil([&] { return !page->errorText().isEmpty(); }));
    EXPECT_TRUE(page->errorText().startsWith(u"Couldn't revoke token: "_s)) << page->errorText().toStdString();
    EXPECT_EQ(labels().size(), 2);

    backend.on("GET", "/rest/v1/mcp_tokens", ScriptedReply::json(503, {{"message", "down"}}));
    page->appear();
    // An error text was already set by the failed revoke, so a non-empty text alone would not show
    // that this load has been answered. The loading flag has to fall as well.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingTokens() && !page->errorText().isEmpty(); }));
    EXPECT_TRUE(page->errorText().startsWith(u"Couldn't load tokens: "_s)) << page->errorText().toStdString();
    EXPECT_EQ(labels(), (QStringList{u"Laptop"_s, u"Script"_s})) << "the previous list stays";

    backend.on("POST", "/rest/v1/mcp_tokens", ScriptedReply::json(500, {{"message", "down"}}));
    page->setNewTokenLabel(u"Kept"_s);
    page->setProjectChosen(alpha.toString(), true);
    page->generateToken();
    ASSERT_TRUE(waitUntil([&] { return !page->isGenerating(); }));
    // Each of the three steps has its own prefix in errorText(), so the check tells this failure
    // from the revoke and load failures before it.
    EXPECT_TRUE(page->errorText().startsWith(u"Couldn't generate token: "_s)) << page->errorText().toStdString();
    EXPECT_EQ(page->newTokenLabel(), u"Kept"_s);
    // The choice and the label survive the failure, so the user can try again without filling in
    // the form anew.
    EXPECT_EQ(page->chosenProjectIds(), QList<QUuid>{alpha});
    EXPECT_EQ(page->newTokenSheet(), nullptr);
}

TEST_F(ConnectorsSettingsPageTest, RevokeWritesTheInstantAndReloads)
{
    signIn();
    scriptAccount();
    makePage();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    backend.on("PATCH", "/rest/v1/mcp_tokens", ScriptedReply::oneRowChanged());
    // Replaces the list answer given by scriptAccount(). "Script" is missing from it, as an active
    // list would be after the revoke.
    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::json(200, Json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Laptop")})));
    backend.clearRequests();
    page->revokeToken(u"33333333-0000-4000-8000-000000000003"_s);
    ASSERT_TRUE(waitUntil([&] { return labels() == QStringList{u"Laptop"_s}; }));
    const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/mcp_tokens");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates[0].rawQuery.contains("id=eq.33333333-0000-4000-8000-000000000003")) << updates[0].rawQuery.constData();
    // Revoking is an update that sets revoked_at on the row with the given id; the row itself is
    // not deleted.
    EXPECT_TRUE(updates[0].json().contains("revoked_at"));
    EXPECT_EQ(page->errorText(), QString());
}

TEST_F(ConnectorsSettingsPageTest, AnAccountChangeMidLoadShowsOnlyTheNewAccountsRowsAndSignOutEmptiesTheList)
{
    signIn();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    // The first account's answer stays at the backend until the test releases it, which makes the
    // late arrival repeatable and independent of timing.
    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::heldUntilReleased(
                   ScriptedReply::json(200, Json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Ada's")}))));
    makePage();
    // The first request has to have reached the backend before the script is replaced, or it would
    // get the second account's rows.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_EQ(page->accessMenuHelp(), u"You have no projects to limit a token to."_s);

    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::json(200, Json::array({tokenRow("55555555-0000-4000-8000-000000000005", "Grace's")})));
    // Copies the first user's JSON and changes only the id, so the id alone makes this another
    // account. No sign-out is published in between.
    Json other = sessionJson(0)["user"];
    other["id"] = otherUserId;
    service.publishSignedIn(BackendUser::fromJson(other));
    ASSERT_TRUE(waitUntil([&] { return labels() == QStringList{u"Grace's"_s}; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 0; }));
    // That something does not happen can't be waited for. A held count of zero says only that the
    // answer has left the backend, so these turns give it time to reach the page, where it must
    // have no effect.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(labels(), QStringList{u"Grace's"_s}) << "the earlier account's late answer is dropped";
    EXPECT_FALSE(page->isLoadingTokens());

    service.publishSignedOut();
    ASSERT_TRUE(waitUntil([&] { return labels().isEmpty() && !page->isLoadingTokens(); }));
    // The label is valid, so the missing account is what keeps Generate off.
    page->setNewTokenLabel(u"Any"_s);
    EXPECT_FALSE(page->canGenerate());
}

TEST_F(ConnectorsSettingsPageTest, AnAccountChangeClosesTheNewTokenSheetAndALateTokenOfThePreviousAccountOpensNothing)
{
    signIn();
    scriptAccount();
    makePage();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    const Json createdRow = tokenRow("44444444-0000-4000-8000-000000000004", "Claude Desktop");
    backend.on("POST", "/rest/v1/mcp_tokens", ScriptedReply::json(201, createdRow));
    // No label is set first; the page starts with a default one that is enough to generate.
    page->generateToken();
    ASSERT_TRUE(waitUntil([&] { return page->newTokenSheet() != nullptr; }));
    QPointer<NewMCPTokenSheetState> sheet(page->newTokenSheet());
    sheet->copyToken();

    Json other = sessionJson(0)["user"];
    other["id"] = otherUserId;
    // Created after the sheet has opened, so it counts only the signal sent when the sheet closes.
    QSignalSpy sheetChanges(page.get(), &ConnectorsSettingsPageState::newTokenSheetChanged);
    service.publishSignedIn(BackendUser::fromJson(other));
    // There is no wait before this check: the page must drop the sheet while the account change is
    // being published, since the sheet shows a token of the previous account.
    EXPECT_EQ(page->newTokenSheet(), nullptr) << "closed at the change, not at the next load";
    EXPECT_EQ(sheetChanges.count(), 1);
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); })) << "the token goes with the sheet";

    // A creation that answers after the account changed: for each way the account can change.
    const struct
    {
        const char *change;
        bool signsOut;
    } changes[] = {{"sign-out", true}, {"another account", false}};
    for (const auto &c : changes) {
        // The first round ends signed out, so the second has to sign the other account in again.
        // It then goes back to the first account through signIn(), which gives a change from one
        // account to another without a sign-out.
        if (!service.currentUserId())
            service.publishSignedIn(BackendUser::fromJson(other));
        backend.on("POST", "/rest/v1/mcp_tokens", ScriptedReply::heldUntilReleased(ScriptedReply::json(201, createdRow)));
        page->generateToken();
        // Changing the account before the creation request has arrived would test a different
        // case, so the test waits until its answer is being held.
        ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; })) << c.change;
        if (c.signsOut)
            service.publishSignedOut();
        else
            signIn();
        // The page stops generating as soon as the account changes, although the creation's answer
        // is still held.
        EXPECT_FALSE(page->isGenerating()) << c.change;
        backend.clearRequests();
        backend.releaseHeldReplies();
        ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 0; })) << c.change;
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(page->newTokenSheet(), nullptr) << c.change;
        // The late answer is dropped silently. It is a success that belongs to an account no
        // longer shown, so it must give neither a sheet nor an error.
        EXPECT_EQ(page->errorText(), QString()) << c.change;
        EXPECT_FALSE(page->isGenerating()) << c.change;
        EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/mcp_tokens").size() <= 1)
            << c.change << ": only the new account's own load, no reload for the dropped token";
    }
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Reuses the members and helpers of the state fixture. GoogleTest does not run the base fixture's
// tests again for a derived one.
class ConnectorsSettingsPicturesTest : public ConnectorsSettingsPageTest
{
protected:
    // Needs page to be set already, since the QML reads testPage while it is being created. The
    // context property does not take ownership, so the page state still belongs to the fixture and
    // has to outlive the harness.
    QQuickWindow *show(QmlHarness &harness)
    {
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
        QQuickWindow *window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 640; height: 760; visible: true
                ConnectorsSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
        // ASSERT macros can't be used in a function that returns a value, so a null window is
        // handed back and the callers assert on it.
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
};

TEST_F(ConnectorsSettingsPicturesTest, LoadingEmptyErrorListedAndTheSheetThatHoldsTheKeyboard)
{
    signIn();
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array({projectRow(alpha, "Alpha"), projectRow(beta, "beta")})));
    // Holding the list answer keeps the page in its loading state for as long as the checks and
    // the picture need.
    backend.on("GET", "/rest/v1/mcp_tokens", ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array())));
    // Built without a call to appear(), unlike makePage(). The test does not ask for the load
    // itself; the request that ends up held comes from building the state and showing the page.
    page = std::make_unique<ConnectorsSettingsPageState>(service, nullptr, clipboard, clock);
    // A local of the test, so the QML engine and its bindings are gone before the fixture destroys
    // the page state they read.
    QmlHarness harness;
    QQuickWindow *window = show(harness);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_TRUE(harness.findItem(u"connectorsLoading"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"connectorsEmpty"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"connectors-page-loading"_s).isEmpty());

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingTokens(); }));
    // The state has changed by now, but the item is waited for because the QML side may follow
    // later.
    EXPECT_TRUE(waitUntil([&] { return harness.findItem(u"connectorsEmpty"_s)->isVisible(); }));
    EXPECT_FALSE(harness.saveGrab(u"connectors-page-empty"_s).isEmpty());

    backend.on("GET", "/rest/v1/mcp_tokens", ScriptedReply::json(503, {{"message", "down"}}));
    page->appear();
    ASSERT_TRUE(waitUntil([&] { return !page->errorText().isEmpty() && !page->isLoadingTokens(); }));
    EXPECT_TRUE(harness.findItem(u"connectorsError"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"connectors-page-error"_s).isEmpty());

    // Fixes the time the usage lines are measured from: 13:00 on the same day is 2 hours ago, and
    // 10:00 the day before is 29 hours ago.
    clock.advanceTo(QDateTime::fromString(u"2026-12-19T15:00:00Z"_s, Qt::ISODate));
    const std::string alphaId = alpha.toString(QUuid::WithoutBraces).toStdString();
    // One row for each kind of reach: a living and a deleted project, only a deleted project, and
    // no limit.
    backend.on("GET", "/rest/v1/mcp_tokens",
               ScriptedReply::json(200, Json::array({tokenRow("11111111-0000-4000-8000-000000000001", "Support agent",
                                                              Json::array({alphaId, gone.toString(QUuid::WithoutBraces).toStdString()}),
                                                              "2026-12-19T13:00:00+00:00"),
                                                     tokenRow("33333333-0000-4000-8000-000000000003", "Old script",
                                                              Json::array({gone.toString(QUuid::WithoutBraces).toStdString()})),
                                                     tokenRow("44444444-0000-4000-8000-000000000004", "Claude Desktop",
                                                              nullptr, "2026-12-18T10:00:00+00:00")})));
    page->appear();
    // The error of the failed load has to disappear along with the arrival of the rows.
    ASSERT_TRUE(waitUntil([&] { return page->tokenList().size() == 3 && page->errorText().isEmpty(); }));
    page->setProjectChosen(alpha.toString(), true);
    EXPECT_TRUE(waitUntil([&] { return harness.find(u"connectorsTokenRows"_s)->property("count").toInt() == 3; }));
    EXPECT_FALSE(harness.saveGrab(u"connectors-page-listed"_s).isEmpty());

    backend.on("POST", "/rest/v1/mcp_tokens",
               ScriptedReply::json(201, tokenRow("55555555-0000-4000-8000-000000000005", "Claude Desktop", Json::array({alphaId}))));
    // The label field has the keyboard when Generate is pressed.
    harness.findItem(u"connectorsTokenLabel"_s)->forceActiveFocus();
    page->generateToken();
    ASSERT_TRUE(waitUntil([&] { return page->newTokenSheet() != nullptr; }));
    QQuickItem *sheet = nullptr;
    // The assignment inside the condition is intended. The item does not exist until QML has
    // created it, so it is looked up again on each try and tested for null before isVisible() is
    // called.
    ASSERT_TRUE(waitUntil([&] { return (sheet = harness.findItem(u"newMCPTokenSheet"_s)) && sheet->isVisible(); }));
    // The list reloads behind the sheet; waiting for that keeps the loading state out of the
    // picture.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingTokens(); }));
    EXPECT_TRUE(harness.findItem(u"newTokenScopeLine"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"connectors-new-token-sheet"_s).isEmpty());

    // Keys typed while the sheet is open never reach the label field behind it; Return presses Done.
    const QString labelBefore = page->newTokenLabel();
    // The field had the focus before the sheet opened. If the sheet did not take it over, these
    // letters would end up in the label.
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Z})
        QTest::keyClick(window, key);
    EXPECT_EQ(page->newTokenLabel(), labelBefore);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return page->newTokenSheet() == nullptr; }));
    // The state drops the sheet first and the QML item goes afterwards, so the two are waited for
    // separately.
    EXPECT_TRUE(waitUntil([&] { return harness.findItem(u"newMCPTokenSheet"_s) == nullptr; }));
}

// After a sign-out the settings window's account pages, open side by side, offer nothing that would act for the
// account that was signed in: no enabled Sign Out, Delete Account or Generate Token, no token rows, and a
// Generate asked for anyway (Return in the label field) sends nothing.
TEST_F(ConnectorsSettingsPicturesTest, SignedOutTheAccountPagesOfferNothingForThePreviousAccount)
{
    signIn();
    scriptAccount();
    service.setUserProfile(UserProfile::fromJson(profileRow({{"full_name", "Ada Lovelace"}})));
    // Signing out sends a request of its own, answered here with 204 and an empty body.
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
    page = std::make_unique<ConnectorsSettingsPageState>(service, nullptr, clipboard, clock);
    // Declared before the harness, so it outlives the QML that is bound to it.
    AccountSettingsPageState account(service, nullptr, nullptr, clock);
    QmlHarness harness;
    // show() binds only the connectors page. This test needs two page states in one window, so it
    // sets both properties itself, again before loading.
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    harness.engine().rootContext()->setContextProperty(u"testAccount"_s, &account);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import QtQuick.Layouts
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 1240; height: 760; visible: true
            RowLayout {
                anchors.fill: parent
                AccountSettingsPage { Layout.fillWidth: true; Layout.fillHeight: true; pageState: testAccount }
                ConnectorsSettingsPage { Layout.fillWidth: true; Layout.fillHeight: true; pageState: testPage }
            }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntil([&] { return settled() && !page->tokenList().isEmpty(); }));
    // With a valid label, Generate is enabled now, so finding it disabled later can be put down to
    // the sign-out.
    page->setNewTokenLabel(u"Laptop"_s);
    // isEnabled() on a QQuickItem also takes disabled parents into account, so this gives what the
    // user meets, whether the button or something around it was turned off.
    const auto enabled = [&](const QString &name) { return harness.findItem(name)->isEnabled(); };
    ASSERT_TRUE(enabled(u"signOutButton"_s));
    ASSERT_TRUE(enabled(u"connectorsGenerate"_s));

    account.signOut();
    ASSERT_TRUE(waitUntil([&] { return !service.isAuthenticated(); }));
    EXPECT_TRUE(waitUntil([&] { return harness.findItem(u"accountNotSignedIn"_s)->isVisible(); }));
    EXPECT_FALSE(enabled(u"signOutButton"_s));
    EXPECT_FALSE(enabled(u"deleteAccountButton"_s));
    EXPECT_FALSE(enabled(u"connectorsGenerate"_s));
    EXPECT_EQ(harness.find(u"connectorsTokenRows"_s)->property("count").toInt(), 0);
    EXPECT_FALSE(harness.saveGrab(u"account-and-connectors-signed-out"_s).isEmpty());

    backend.clearRequests();
    harness.findItem(u"connectorsTokenLabel"_s)->forceActiveFocus();
    // Generating is tried in two ways, by the Return key in the label field and by a direct call,
    // so the state has to refuse by itself even when no button is involved.
    QTest::keyClick(window, Qt::Key_Return);
    page->generateToken();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/mcp_tokens").isEmpty());
    EXPECT_FALSE(page->isGenerating());
    EXPECT_EQ(page->newTokenSheet(), nullptr);
}

TEST_F(ConnectorsSettingsPicturesTest, EscapeClosesTheSheetAndDropsTheToken)
{
    signIn();
    scriptAccount();
    backend.on("POST", "/rest/v1/mcp_tokens", ScriptedReply::json(201, tokenRow("55555555-0000-4000-8000-000000000005", "Claude Desktop")));
    page = std::make_unique<ConnectorsSettingsPageState>(service, nullptr, clipboard, clock);
    QmlHarness harness;
    QQuickWindow *window = show(harness);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    page->generateToken();
    // Waits for the QML item and not just the state's sheet, because the next line uses the item
    // and Escape needs it to be there.
    ASSERT_TRUE(waitUntil([&] { return harness.findItem(u"newMCPTokenSheet"_s) != nullptr; }));
    // The scripted row has null project_ids, so the scope line item exists in the sheet but stays
    // hidden.
    EXPECT_FALSE(harness.findItem(u"newTokenScopeLine"_s)->isVisible()) << "a whole-dodor token has no lock line";
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape must close the sheet in the state as well, since the state is what holds the token,
    // not only hide it on screen.
    EXPECT_TRUE(waitUntil([&] { return page->newTokenSheet() == nullptr; }));
}

} // namespace
} // namespace quorvel::test
