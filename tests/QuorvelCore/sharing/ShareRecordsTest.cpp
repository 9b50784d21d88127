/*
 * Checks the JSON forms of the records used for sharing projects, assigning tasks and connecting
 * people. Request bodies are compared with the exact JSON expected, while rows are decoded from
 * literals, altered one field at a time and decoded again. Together the tests fix which fields may
 * be absent, how ids and permission names are spelled, and that one bad row fails a whole list.
 * The last test covers the identity and fallback names of project collaborators.
 */
#include "people/CollaboratorConnection.h"
#include "people/ProjectCollaborator.h"
#include "sharing/CreateSharedProject.h"
#include "sharing/SharedProject.h"
#include "sharing/TaskAssignment.h"
#include "support/BackendDates.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace share_records_test {

// Written in lower case here but expected in upper case in encoded bodies, so the tests show that
// encoding sets the letter case and does not echo the input.
const QUuid kRequester = QUuid::fromString(u"a1b2c3d4-0000-4000-8000-00000000000a");
const QUuid kRecipient = QUuid::fromString(u"b1b2c3d4-0000-4000-8000-00000000000b");
constexpr auto kAt = "2026-02-14T08:30:05.123+00:00";

// Passes no letter case for ids, and the encoded bodies below show that ids then come out in upper
// case.
JsonOptions backend()
{
    return JsonOptions::withDates(BackendDates::strategy());
}

// Holds no owner_name or owner_email, which makes it the smallest row that decodes. Tests add
// those keys or spoil one of the others.
Json sharedProjectRow()
{
    return {{"project_id", "c1b2c3d4-0000-4000-8000-00000000000c"},
            {"project_name", "Garden"},
            {"project_color", "#34C759"},
            {"project_emoji", "🌱"},
            {"owner_id", "a1b2c3d4-0000-4000-8000-00000000000a"},
            {"shared_at", kAt},
            {"permissions", "can_comment"}};
}

TEST(ShareRecordsTest, RequestBodiesEncodeExactly)
{
    // The status is not passed in: a new connection request supplies "pending" itself.
    const Json connection = CreateConnectionRequest(kRequester, kRecipient).toJson(backend());
    EXPECT_EQ(connection, Json({{"requester_id", "A1B2C3D4-0000-4000-8000-00000000000A"},
                                {"recipient_id", "B1B2C3D4-0000-4000-8000-00000000000B"},
                                {"status", "pending"}}));

    // The first and third ids are both kRecipient, so project_id can be checked by value, while
    // owner_id and collaborator_id are only checked for being present.
    const Json project = CreateSharedProject{kRecipient, kRequester, kRecipient, SharePermission::fullAccess}.toJson();
    EXPECT_EQ(project.at("permissions"), "full_access");
    EXPECT_EQ(project.at("project_id"), "B1B2C3D4-0000-4000-8000-00000000000B");
    EXPECT_TRUE(project.contains("owner_id") && project.contains("collaborator_id"));

    struct Case
    {
        TaskAssignment assignment;
        Json encoded;
    };
    // Fields without a value are left out of the body rather than sent as null, so an empty
    // assignment encodes as an empty object and not as JSON null.
    const std::vector<Case> assignments{
        {{}, Json::object()},
        {{kRecipient, std::nullopt, std::nullopt}, {{"assigned_to_user_id", "B1B2C3D4-0000-4000-8000-00000000000B"}}},
        {{std::nullopt, std::nullopt, kRequester}, {{"assigned_by_user_id", "A1B2C3D4-0000-4000-8000-00000000000A"}}},
    };
    for (const auto &c : assignments)
        EXPECT_EQ(c.assignment.toJson(backend()), c.encoded);
    // A null user id reads as no value. Written back, only assigned_at remains, hence a size of 1
    // from an input with two keys.
    const auto read = TaskAssignment::fromJson({{"assigned_to_user_id", nullptr}, {"assigned_at", kAt}}, backend());
    EXPECT_EQ(read.assignedToUserId, std::nullopt);
    ASSERT_TRUE(read.assignedAt.has_value());
    EXPECT_EQ(read.toJson(backend()).size(), 1u);
}

TEST(ShareRecordsTest, ConnectionRowReadsItsStatusAndLeavesAnOpenAcceptanceOut)
{
    const Json row{{"id", "d1b2c3d4-0000-4000-8000-00000000000d"},
                   {"requester_id", "a1b2c3d4-0000-4000-8000-00000000000a"},
                   {"recipient_id", "b1b2c3d4-0000-4000-8000-00000000000b"},
                   {"status", "accepted"},
                   {"created_at", kAt},
                   {"accepted_at", nullptr},
                   {"updated_at", kAt}};
    const auto connection = CollaboratorConnection::fromJson(row, backend());
    EXPECT_EQ(connection.status, ConnectionStatus::accepted);
    EXPECT_EQ(connection.recipientId, kRecipient);
    // The null accepted_at was read as absent, so its key is dropped on writing even though the
    // status is already "accepted".
    EXPECT_FALSE(connection.toJson(backend()).contains("accepted_at"));

    // The bad row follows a good one, so the throw also shows that a list is decoded completely or
    // not at all. Status is case sensitive: "Accepted" fails where "accepted" passed above.
    for (const auto &[key, value] : std::vector<std::pair<const char *, Json>>{
             {"status", "Accepted"}, {"status", nullptr}, {"updated_at", nullptr}, {"id", "nope"}}) {
        Json bad = row;
        bad[key] = value;
        EXPECT_THROW(decodeJsonValue<QList<CollaboratorConnection>>(Json::array({row, bad}), backend()),
                     JsonDecodingError)
            << key << " " << value.dump();
    }
}

TEST(ShareRecordsTest, SharedProjectRequiresNameColourAndEmojiAndNamesItsOwner)
{
    const auto project = SharedProject::fromJson(sharedProjectRow(), backend());
    EXPECT_EQ(project.projectEmoji, u"🌱"_s);
    EXPECT_EQ(project.permissions, SharePermission::canComment);
    // Equal sizes show that the two absent owner fields are not written as extra null keys: seven
    // keys in, seven out.
    EXPECT_EQ(project.toJson(backend()).size(), sharedProjectRow().size());

    // Each required key is tried both as null and as missing, since a decoder can treat these two
    // differently. Either must be refused.
    for (const auto &key : {"project_name", "project_color", "project_emoji", "owner_id", "shared_at"}) {
        Json nulled = sharedProjectRow();
        nulled[key] = nullptr;
        Json missing = sharedProjectRow();
        missing.erase(key);
        for (const auto &bad : {nulled, missing})
            EXPECT_THROW(decodeJsonValue<QList<SharedProject>>(Json::array({sharedProjectRow(), bad}), backend()),
                         JsonDecodingError)
                << key;
    }
    Json readOnlyUpper = sharedProjectRow();
    readOnlyUpper["permissions"] = "Read_Only";
    EXPECT_THROW(SharedProject::fromJson(readOnlyUpper, backend()), JsonDecodingError);

    struct Case
    {
        Json owner;
        QString displayName;
    };
    // The fallback goes from a non-empty name to an email that is present, then to "Unknown". For
    // example, an empty email with no name gives an empty text, while an empty name with no email
    // gives "Unknown". A single space counts as a name and hides the email.
    const std::vector<Case> owners{
        {{{"owner_name", ""}}, u"Unknown"_s},
        {{{"owner_name", ""}, {"owner_email", "o@x.org"}}, u"o@x.org"_s},
        {{{"owner_email", ""}}, u""_s},
        {{{"owner_name", " "}, {"owner_email", "o@x.org"}}, u" "_s},
        {{{"owner_name", nullptr}, {"owner_email", nullptr}}, u"Unknown"_s},
    };
    for (const auto &c : owners) {
        Json withOwner = sharedProjectRow();
        // Copies the case's keys over the valid row, so the owner fields are the only difference
        // between cases.
        for (auto it = c.owner.begin(); it != c.owner.end(); ++it)
            withOwner[it.key()] = it.value();
        EXPECT_EQ(SharedProject::fromJson(withOwner, backend()).ownerDisplayName(), c.displayName) << c.owner.dump();
    }
}

TEST(ShareRecordsTest, ProjectCollaboratorsAreOnePersonPerIdAndNamedLikeNoteCollaborators)
{
    const Json row{{"collaborator_id", "a1b2c3d4-0000-4000-8000-00000000000a"},
                   {"shared_at", kAt},
                   {"permissions", "read_only"}};
    // Same person, different permission. Equality ignores the permission, and the set of size 1
    // shows that the hash agrees with equality; if the two disagreed, a QSet could hold both.
    Json other = row;
    other["permissions"] = "full_access";
    const auto viewer = ProjectCollaborator::fromJson(row, backend());
    const auto editor = ProjectCollaborator::fromJson(other, backend());
    EXPECT_EQ(viewer, editor);
    EXPECT_EQ(QSet<ProjectCollaborator>({viewer, editor}).size(), 1);
    // The row has neither name nor email, so both texts are fixed fallbacks.
    EXPECT_EQ(viewer.displayName(), u"Unknown"_s);
    EXPECT_EQ(viewer.initials(), u"??"_s);
}

} // namespace share_records_test
} // namespace quorvel
