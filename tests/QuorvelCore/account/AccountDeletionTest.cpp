/*
 * Runs account deletion against a scripted backend and checks what was sent, what error came out
 * and what session state remains. Each parameterized case makes at most one step fail, and the
 * expected order is storage, procedure, profile row, sign-out. The storage script in the fixture
 * serves both the parameterized runs and the tests that call the storage step alone. Replies must
 * be scripted before the deletion task runs, because the checks afterwards read only the requests
 * the backend recorded.
 */
#include "SignedInGatewayFixture.h"

#include "account/AccountDeletion.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// A listing row with a non-null id stands for a stored object. The id is derived from the name, so
// "a.m4a" becomes "obj-a.m4a".
Json fileEntry(const std::string &name)
{
    return {{"name", name}, {"id", "obj-" + name}, {"metadata", Json::object()}};
}

// A null id is what marks a listing row as a folder. Deletion has to list such a name again as a
// prefix instead of removing it as an object.
Json folderEntry(const std::string &name)
{
    return {{"name", name}, {"id", nullptr}, {"metadata", nullptr}};
}

// Each value other than none selects one scripted reply to replace with a bad one, so a case never
// mixes two failures.
enum class FailingStep { none, profileDelete, procedureError, procedureEmpty, procedureRefused, signOut };

struct DeletionCase
{
    // Becomes the test name suffix, so googletest needs it to be unique and made of letters,
    // digits or underscores.
    const char *name;
    FailingStep failing;
    bool expectProfileDelete; // only after the procedure answered success
    const char *expectedError; // empty: success
};

class AccountDeletionTest : public SignedInGatewayTest, public ::testing::WithParamInterface<DeletionCase>
{
protected:
    // journal-recordings holds the upper-case root with one file and a sub-folder; the other buckets
    // hold a folder for the user (upper case) and a file named like the user, which is not a folder.
    void scriptStorage()
    {
        // The reply depends on the prefix in the request body, so the script behaves like a small
        // folder tree: the root, then the user's folder, then images. The file b.jpg is found only
        // if the code under test descends one level further.
        backend.on("POST", "/storage/v1/object/list/journal-recordings", [](const RecordedRequest &request) {
            const std::string prefix = request.json()["prefix"];
            // An empty prefix lists the bucket root. The second folder belongs to another user and
            // must not appear in any removal.
            if (prefix.empty())
                return ScriptedReply::json(200, Json::array({folderEntry(upperId.toStdString()), folderEntry("someone-else")}));
            if (prefix == upperId.toStdString())
                return ScriptedReply::json(200, Json::array({fileEntry("a.m4a"), folderEntry("images")}));
            if (prefix == upperId.toStdString() + "/images")
                return ScriptedReply::json(200, Json::array({fileEntry("b.jpg")}));
            return ScriptedReply::json(200, Json::array());
        });
        for (const QByteArray &bucket : {QByteArray("journal-attachments"), QByteArray("avatars")}) {
            backend.on("POST", "/storage/v1/object/list/" + bucket, [](const RecordedRequest &request) {
                const std::string prefix = request.json()["prefix"];
                // The lower-case name has an id and so is a file. Matching the user by name alone
                // would take it for a folder, or remove it.
                if (prefix.empty())
                    return ScriptedReply::json(200, Json::array({folderEntry(upperId.toStdString()), fileEntry(lowerId.toStdString())}));
                if (prefix == upperId.toStdString())
                    return ScriptedReply::json(200, Json::array({fileEntry("c.pdf")}));
                return ScriptedReply::json(200, Json::array());
            });
            // The reply names a single object whatever was asked for, so the removed count cannot
            // be checked against these rows.
            backend.on("DELETE", "/storage/v1/object/" + bucket, ScriptedReply::json(200, Json::array({fileEntry("x")})));
        }
        backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::json(200, Json::array({fileEntry("x")})));
    }

    AccountDeletion deletion{service};
};

TEST_P(AccountDeletionTest, RunsStepsInOrderAndAlwaysEndsSignedOut)
{
    const DeletionCase &scenario = GetParam();
    signIn();
    service.setUserProfile(UserProfile::fromJson(profileRow()));
    scriptStorage();
    // The profile reply is scripted in every case, even where no delete is expected, so an
    // unwanted delete would show up as an extra entry in the recorded order.
    backend.on("DELETE", "/rest/v1/profiles",
               scenario.failing == FailingStep::profileDelete ? ScriptedReply::json(500, {{"message", "profile delete refused"}})
                                                              : ScriptedReply{204, {}});
    // The three procedure failures differ in kind: an HTTP error, a 200 without a row, and a 200
    // whose row says false. The last two show that a 200 status alone does not count as success.
    switch (scenario.failing) {
    case FailingStep::procedureError:
        backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(400, {{"message", "procedure failed"}}));
        break;
    case FailingStep::procedureEmpty:
        backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(200, Json::array()));
        break;
    case FailingStep::procedureRefused:
        // The null message leaves no text from the server, which is why this case expects the
        // fallback "Unknown error".
        backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(200, Json::array({{{"success", false}, {"message", nullptr}}})));
        break;
    // Also covers profileDelete and signOut, whose failures come after the procedure and need it
    // to succeed first.
    default:
        backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(200, Json::array({{{"success", true}, {"message", "ok"}}})));
    }
    backend.on("POST", "/auth/v1/logout",
               scenario.failing == FailingStep::signOut ? ScriptedReply::json(500, {{"message", "down"}}) : ScriptedReply{204, {}});

    // Stays empty when nothing is thrown, which keeps "no error" apart from an error with an empty
    // text.
    std::optional<QString> error;
    try {
        runTask(deletion.deleteAccount());
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }

    if (QByteArray(scenario.expectedError).isEmpty()) {
        EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
    } else {
        // If nothing was thrown, the empty fallback differs from the expected text and the check
        // fails.
        EXPECT_EQ(error.value_or(QString()), QString::fromUtf8(scenario.expectedError));
    }

    // Order: storage first, then the procedure, the profile row only after its success, and the sign-out.
    QList<QByteArray> order;
    // Neighbouring storage requests collapse into one entry, since their number depends on the
    // folder tree. A storage request made after the procedure would add a second "storage" entry
    // and fail the comparison.
    for (const RecordedRequest &request : backend.requests()) {
        if (!request.path.startsWith("/storage/") || order.isEmpty() || order.last() != "storage")
            order.append(request.path.startsWith("/storage/") ? QByteArray("storage") : request.method + ' ' + request.path);
    }
    QList<QByteArray> expected{"storage", "POST /rest/v1/rpc/delete_user_account"};
    if (scenario.expectProfileDelete)
        expected.append("DELETE /rest/v1/profiles");
    expected.append("POST /auth/v1/logout");
    EXPECT_EQ(order, expected);

    // The procedure gets the upper-case form of the id. With no such request, value(0) gives a
    // default entry, so the check fails without reading past the list.
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/rpc/delete_user_account").value(0).body, R"({"user_id":")" + upperId + R"("})");
    const QList<RecordedRequest> profileDeletes = backend.requestsTo("DELETE", "/rest/v1/profiles");
    // Must be an ASSERT, because the index below is valid only when the size is 1.
    ASSERT_EQ(profileDeletes.size(), scenario.expectProfileDelete ? 1 : 0);
    if (scenario.expectProfileDelete)
        EXPECT_EQ(profileDeletes[0].rawQuery, "id=eq." + upperId);
    // The global scope is requested in every case, including those where the procedure failed.
    EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/logout").value(0).rawQuery, "scope=global");

    EXPECT_FALSE(service.currentUser());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_FALSE(service.userProfile());
    // The client holds no session in any outcome, so the next check cannot sign the account back in.
    EXPECT_FALSE(client.auth().currentSession());
    EXPECT_TRUE(secrets.contents().isEmpty());
    // Asks the service to look for a session again. Anything left in the client or the secret
    // store could bring the account back at this point.
    runTask(service.checkAuthStatus());
    EXPECT_FALSE(service.isAuthenticated());
}

// A failed profile delete and a failed sign-out both expect an empty error: once the procedure has
// succeeded, later failures do not reach the caller. The three procedure failures expect an error
// and no profile delete.
INSTANTIATE_TEST_SUITE_P(
    Steps, AccountDeletionTest,
    ::testing::Values(DeletionCase{"succeeds", FailingStep::none, true, ""},
                      DeletionCase{"profileRowLeftAfterTheProcedure", FailingStep::profileDelete, true, ""},
                      DeletionCase{"procedureFails", FailingStep::procedureError, false, "procedure failed (status 400)"},
                      DeletionCase{"procedureAnswersNoRow", FailingStep::procedureEmpty, false, "Invalid response from server"},
                      DeletionCase{"procedureRefuses", FailingStep::procedureRefused, false, "Unknown error"},
                      DeletionCase{"signOutFails", FailingStep::signOut, true, ""}),
    [](const ::testing::TestParamInfo<DeletionCase> &info) { return std::string(info.param.name); });

// Reuses the storage script for plain tests. These bodies run once each without a parameter, so
// they must not call GetParam().
class AccountStorageTest : public AccountDeletionTest
{
};

TEST_F(AccountStorageTest, EmptiesTheUsersFoldersInEveryBucketAndCountsThem)
{
    signIn();
    scriptStorage();
    LogCapture log;
    runTask(deletion.deleteUserStorage());

    const QList<RecordedRequest> recordings = backend.requestsTo("DELETE", "/storage/v1/object/journal-recordings");
    ASSERT_EQ(recordings.size(), 1);
    // Both files go out in one request with full paths from the bucket root. The folder entry
    // "images" itself is not among them.
    EXPECT_EQ(recordings[0].json()["prefixes"], Json::array({upperId.toStdString() + "/a.m4a", upperId.toStdString() + "/images/b.jpg"}));
    for (const QByteArray &bucket : {QByteArray("journal-attachments"), QByteArray("avatars")}) {
        const QList<RecordedRequest> removals = backend.requestsTo("DELETE", "/storage/v1/object/" + bucket);
        ASSERT_EQ(removals.size(), 1) << bucket.toStdString();
        EXPECT_EQ(removals[0].json()["prefixes"], Json::array({upperId.toStdString() + "/c.pdf"}));
    }
    // Four is the number of paths sent, 2 + 1 + 1. The scripted replies name one object per
    // bucket, which would give only 3.
    EXPECT_TRUE(log.contains(QStringLiteral("Account deletion removed 4 storage object(s)")));
}

TEST_F(AccountStorageTest, WithoutFoldersTheLowerCaseRootIsSearchedAndNothingRemoved)
{
    signIn();
    backend.on("POST", "/storage/v1/object/list/journal-recordings", ScriptedReply::json(200, Json::array()));
    // One bucket's listing fails, yet the task must still finish and log its total.
    backend.on("POST", "/storage/v1/object/list/journal-attachments", ScriptedReply::json(500, {{"message", "down"}}));
    backend.on("POST", "/storage/v1/object/list/avatars", ScriptedReply::json(200, Json::array()));
    LogCapture log;
    runTask(deletion.deleteUserStorage());
    bool searchedLowerRoot = false;
    // With no folder found at the root, the lower-case id is tried as a prefix. Other prefixes may
    // be searched too, so one match among the requests is enough.
    for (const RecordedRequest &request : backend.requestsTo("POST", "/storage/v1/object/list/journal-recordings"))
        searchedLowerRoot |= request.json()["prefix"] == lowerId.toStdString();
    EXPECT_TRUE(searchedLowerRoot);
    EXPECT_TRUE(log.contains(QStringLiteral("Account deletion removed 0 storage object(s)")));
}

TEST_F(AccountStorageTest, WithNobodySignedInDeletionThrowsAndSendsNothing)
{
    const auto error = errorOf<SupabaseError>(deletion.deleteAccount());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SupabaseErrorKind::notAuthenticated);
    // The missing user has to be noticed before the first storage listing, not at the procedure
    // call.
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace quorvel::test
