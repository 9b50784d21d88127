/*
 * Checks the parts of the Google sign-in that are plain computation, so no request is sent and no
 * browser opened. The cases follow the flow: reading the client file, making the random token and
 * challenge, building the authorization URL and the form bodies, then judging the callback and the
 * token reply. The connection tests cover what is kept between sign-ins: one client and a list of
 * accounts that depends on that client's id.
 */
#include "google/GoogleOAuth.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;
using FileError = GoogleClient::FileError;

// Turns the thrown refusal into a value that a table can compare. Nothing is returned for an
// accepted file, and any other exception fails the test.
std::optional<FileError> clientFileError(const char *file)
{
    try {
        GoogleClient::parse(QByteArray(file));
        return std::nullopt;
    } catch (const GoogleClient::FileRefused &refused) {
        return refused.kind();
    }
}

TEST(GoogleClientFileTest, ReadsOnlyInstalledClientsWithGoogleIdsAndSecrets)
{
    // The secret is kept exactly as written, spaces included. Unknown keys are ignored, and so is
    // a web section when a valid installed one is present.
    const GoogleClient client = GoogleClient::parse(QByteArray(
        R"({"installed":{"client_id":"123-abc.apps.googleusercontent.com","client_secret":" s3cret ","x":1},"web":{}})"));
    EXPECT_EQ(client, (GoogleClient{QStringLiteral("123-abc.apps.googleusercontent.com"), QStringLiteral(" s3cret ")}));

    // An installed object decides the outcome even when it is empty, so web beside it changes
    // nothing. If installed is missing or not an object, the mere presence of web, whatever its
    // type, gives wrongClientType. An id with another domain and a missing or empty secret are
    // both refused as notAClientFile.
    const struct
    {
        const char *file;
        FileError expected;
    } cases[] = {
        {R"({"web":{"client_id":"1.apps.googleusercontent.com","client_secret":"s"}})", FileError::wrongClientType},
        {R"({"installed":"x","web":1})", FileError::wrongClientType},
        {R"({"installed":{},"web":{}})", FileError::notAClientFile},
        {R"([])", FileError::notAClientFile},
        {R"({})", FileError::notAClientFile},
        {"client_id=1", FileError::notAClientFile},
        {R"({"installed":{"client_id":"1.example.com","client_secret":"s"}})", FileError::notAClientFile},
        {R"({"installed":{"client_id":"1.apps.googleusercontent.com","client_secret":""}})", FileError::notAClientFile},
        {R"({"installed":{"client_id":"1.apps.googleusercontent.com"}})", FileError::notAClientFile},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clientFileError(c.file), c.expected) << c.file;

    EXPECT_EQ(GoogleClient::fileErrorText(FileError::notAClientFile), QStringLiteral("That isn't a client file from Google Cloud."));
    EXPECT_EQ(GoogleClient::fileErrorText(FileError::wrongClientType),
              QStringLiteral("That client isn't a Desktop app client. Make one with the type Desktop app."));
}

TEST(GoogleConnectionTest, ReplacingTheClientDropsAccountsOnlyForAnotherId)
{
    const GoogleClient first{QStringLiteral("a.apps.googleusercontent.com"), QStringLiteral("1")};
    const GoogleClient other{QStringLiteral("b.apps.googleusercontent.com"), QStringLiteral("2")};
    const QList<GoogleAccount> two{{QStringLiteral("x@example.com"), QStringLiteral("r1")},
                                   {QStringLiteral("y@example.com"), QStringLiteral("r2")}};

    // Under the same client id the accounts stay and just the secret changes, so nobody has to
    // sign in again.
    GoogleConnection same{first, two};
    EXPECT_FALSE(same.replaceClient({first.clientId, QStringLiteral("new secret")}));
    EXPECT_EQ(same.accounts, two);
    EXPECT_EQ(same.client->clientSecret, QStringLiteral("new secret"));

    // Refresh tokens belong to the client they were issued to, so under another id the old
    // accounts are of no use and are dropped.
    GoogleConnection changed{first, two};
    EXPECT_TRUE(changed.replaceClient(other));
    EXPECT_TRUE(changed.accounts.isEmpty());
    EXPECT_EQ(changed.client, other);

    // The result is true when a client with another id is replaced and accounts are lost. With no
    // accounts there is nothing to report, and with no earlier client the list is cleared but the
    // result is still false.
    GoogleConnection empty{first, {}};
    EXPECT_FALSE(empty.replaceClient(other));
    GoogleConnection none{std::nullopt, two};
    EXPECT_FALSE(none.replaceClient(other));
    EXPECT_TRUE(none.accounts.isEmpty());
}

TEST(GoogleConnectionTest, UpsertReplacesAnAddressInAnyCaseAndMovesItLast)
{
    GoogleConnection connection{std::nullopt,
                                {{QStringLiteral("Ann@Example.com"), QStringLiteral("old")},
                                 {QStringLiteral("bob@example.com"), QStringLiteral("b")}}};
    // The address matches despite its capitals, so the old entry goes and the new one, with its
    // own spelling and token, is added at the end.
    connection.upsert({QStringLiteral("ann@example.com"), QStringLiteral("new")});
    EXPECT_EQ(connection.accounts, (QList<GoogleAccount>{{QStringLiteral("bob@example.com"), QStringLiteral("b")},
                                                         {QStringLiteral("ann@example.com"), QStringLiteral("new")}}));

    // What was written has to read back as an equal value, even without a client.
    const std::optional<GoogleConnection> read = GoogleConnection::fromJson(connection.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, connection);
    // A missing client is left out of the JSON and not written as null.
    EXPECT_FALSE(connection.toJson().contains("client"));
    EXPECT_FALSE(GoogleConnection::fromJson(R"({"client":null})"));
}

TEST(GoogleOAuthTest, RandomTokensAreUrlSafeOfTheRightLength)
{
    // Base64 makes 4 characters of 3 bytes, so 48 bytes give 64 and 24 give 32. For 32 bytes it
    // would be 44 with padding, and 43 once the equals sign is dropped.
    for (const auto &[bytes, length] : {std::pair{48, 64}, std::pair{24, 32}, std::pair{32, 43}}) {
        const QString token = GoogleOAuth::randomToken(bytes);
        EXPECT_EQ(token.size(), length);
        EXPECT_FALSE(token.contains(u'+') || token.contains(u'/') || token.contains(u'='));
    }
    // Replaces the random source with fixed bytes, chosen so that both characters special to the
    // URL-safe alphabet appear. Three bytes of 0xfb split into the 6-bit values 62, 63, 47 and 59,
    // which are "-", "_", "v" and "7".
    const auto fill = [](QByteArray &bytes) {
        bytes.fill(char(0xfb));
        return qint32(0);
    };
    EXPECT_EQ(GoogleOAuth::randomToken(3, fill), QStringLiteral("-_v7"));
    // A status other than 0 from the source must throw, so that no token is made from bytes that
    // were never filled.
    EXPECT_THROW(GoogleOAuth::randomToken(3, [](QByteArray &) { return qint32(5); }), QuorvelError);
}

TEST(GoogleOAuthTest, ChallengeFollowsTheRfcVector)
{
    EXPECT_EQ(GoogleOAuth::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // The challenge is an encoded SHA-256 hash of 32 bytes, so its length is 43 however short the
    // verifier is.
    EXPECT_EQ(GoogleOAuth::challenge(QStringLiteral("x")).size(), 43);
}

TEST(GoogleOAuthTest, AuthorizationUrlCarriesTheItemsInOrder)
{
    // The third argument is the verifier, which must not appear in the URL; its challenge is sent
    // instead. In the state, the space becomes %20 and the plus %2B, while colons and slashes in
    // the other values stay as they are.
    const QUrl url = GoogleOAuth::authorizationURL(QStringLiteral("1.apps.googleusercontent.com"),
                                                   QStringLiteral("http://127.0.0.1:5123"),
                                                   QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                                                   QStringLiteral("st a+te"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?client_id=1.apps.googleusercontent.com"
                             "&redirect_uri=http://127.0.0.1:5123&response_type=code"
                             "&scope=https://www.googleapis.com/auth/gmail.readonly%20"
                             "https://www.googleapis.com/auth/calendar.calendarlist.readonly%20"
                             "https://www.googleapis.com/auth/calendar.events.readonly"
                             "&access_type=offline&prompt=consent"
                             "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                             "&code_challenge_method=S256&state=st%20a%2Bte"));
}

TEST(GoogleOAuthTest, FormBodiesEscapeEverythingButUnreservedAscii)
{
    // A space becomes %20 and not a plus, and the accented letter is escaped as its two UTF-8
    // bytes, C3 and A9.
    EXPECT_EQ(GoogleOAuth::formBody({{QStringLiteral("v"), QStringLiteral("a b+c/d-._~é")}}),
              QByteArray("v=a%20b%2Bc%2Fd-._~%C3%A9"));
    const GoogleClient client{QStringLiteral("1.apps.googleusercontent.com"), QStringLiteral("s&t")};
    // Unlike in the authorization URL, the colons and slashes of the redirect address are escaped
    // here. The ampersand in the secret has to be escaped too, or it would start a new form item.
    EXPECT_EQ(GoogleOAuth::tokenRequestBody(client, QStringLiteral("4/0x"), QStringLiteral("http://127.0.0.1:9"),
                                            QStringLiteral("ver")),
              QByteArray("client_id=1.apps.googleusercontent.com&client_secret=s%26t&code=4%2F0x&code_verifier=ver"
                         "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A9"));
    EXPECT_EQ(GoogleOAuth::refreshRequestBody(client, QStringLiteral("1//r")),
              QByteArray("client_id=1.apps.googleusercontent.com&client_secret=s%26t&grant_type=refresh_token"
                         "&refresh_token=1%2F%2Fr"));
    EXPECT_EQ(GoogleOAuth::revokeRequestBody(QStringLiteral("t")), QByteArray("token=t"));
}

TEST(GoogleOAuthTest, CallbackOutcomes)
{
    using Kind = GoogleOAuth::Callback::Kind;
    using Item = LoopbackHTTP::QueryItem;
    const QString state = QStringLiteral("s1");
    // With repeated items the first one counts. A code with a missing, valueless or differently
    // cased state is wrongState and gives no code away. An error or an empty code under the right
    // state means denied, while a request with neither an error nor a code value is notACallback,
    // as when a browser asks for its icon.
    const struct
    {
        QList<Item> items;
        GoogleOAuth::Callback expected;
    } cases[] = {
        {{{u"code"_s, u"c"_s}, {u"state"_s, state}}, {Kind::code, u"c"_s}},
        {{{u"code"_s, u"c"_s}, {u"code"_s, u"d"_s}, {u"state"_s, state}, {u"state"_s, u"x"_s}}, {Kind::code, u"c"_s}},
        {{{u"error"_s, u"access_denied"_s}, {u"state"_s, state}}, {Kind::denied, {}}},
        {{{u"code"_s, u""_s}, {u"state"_s, state}}, {Kind::denied, {}}},
        {{{u"code"_s, u"c"_s}}, {Kind::wrongState, {}}},
        {{{u"code"_s, u"c"_s}, {u"state"_s, u"S1"_s}}, {Kind::wrongState, {}}},
        {{{u"code"_s, u"c"_s}, {u"state"_s, std::nullopt}}, {Kind::wrongState, {}}},
        {{{u"favicon"_s, std::nullopt}}, {Kind::notACallback, {}}},
        {{{u"code"_s, std::nullopt}, {u"state"_s, state}}, {Kind::notACallback, {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GoogleOAuth::Callback::parse(c.items, state), c.expected);
}

TEST(GoogleOAuthTest, TokenRepliesAndMissingScopes)
{
    using Reply = GoogleOAuth::TokenResponse;
    EXPECT_EQ(Reply::parse(R"({"access_token":"a","refresh_token":"r","expires_in":3599,"scope":"x y"})"),
              (Reply{u"a"_s, u"r"_s, 3599, u"x y"_s}));
    // An optional field of the wrong type is treated as absent, so the numeric refresh token is
    // dropped while the reply stays usable.
    EXPECT_EQ(Reply::parse(R"({"access_token":"a","expires_in":12.5,"refresh_token":5})"),
              (Reply{u"a"_s, std::nullopt, 12.5, std::nullopt}));
    // A lifetime that is text or missing falls back to 3600 seconds and does not reject the reply.
    EXPECT_EQ(Reply::parse(R"({"access_token":"a","expires_in":"60"})")->expiresIn, 3600);
    EXPECT_EQ(Reply::parse(R"({"access_token":"a"})")->expiresIn, 3600);
    // A reply without a usable access token is no reply at all, whether the token is empty,
    // missing or the JSON is not an object.
    EXPECT_FALSE(Reply::parse(R"({"access_token":""})"));
    EXPECT_FALSE(Reply::parse(R"({"error":"invalid_grant"})"));
    EXPECT_FALSE(Reply::parse("[]"));
    EXPECT_FALSE(Reply::parse("nope"));

    const QStringList &all = GoogleOAuth::scopes;
    // Missing scopes keep the order of the full list, and a reply that names no scopes counts as
    // granting none.
    EXPECT_EQ(GoogleOAuth::missingScopes(all.at(0)), (QStringList{all.at(1), all.at(2)}));
    EXPECT_EQ(GoogleOAuth::missingScopes(std::nullopt), all);
    // Extra spaces and scopes that were not asked for are ignored.
    EXPECT_TRUE(GoogleOAuth::missingScopes(u"  "_s + all.join(u"  ") + u" openid"_s).isEmpty());
    // The order of the granted scopes doesn't matter but their case does: the third one in
    // capitals is reported as missing.
    EXPECT_EQ(GoogleOAuth::missingScopes(all.at(2).toUpper() + u' ' + all.at(0) + u' ' + all.at(1)), (QStringList{all.at(2)}));
}

} // namespace
} // namespace quorvel::test
