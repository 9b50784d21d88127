#include "sharing/ShareAccess.h"

#include "support/BackendDates.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

const QUuid kNote = QUuid::fromString(u"4e2f9c1a-7b3d-4a5e-8f60-1a2b3c4d5e6f");
const QUuid kOtherNote = QUuid::fromString(u"4e2f9c1a-7b3d-4a5e-8f60-000000000002");
const QUuid kViewer = QUuid::fromString(u"9d8c7b6a-5f4e-4d3c-8b2a-19f8e7d6c5b4");
const QString kOwnerText = u"c0ffee00-1234-4abc-9def-0123456789ab"_s;

JsonOptions shareOptions()
{
    return JsonOptions::withDates(BackendDates::strategy(), UuidCase::lower);
}

Json shareRow()
{
    return Json::parse(R"({"id":"a1b2c3d4-0000-4000-8000-000000000001","entry_id":"4e2f9c1a-7b3d-4a5e-8f60-1a2b3c4d5e6f",
        "owner_id":"c0ffee00-1234-4abc-9def-0123456789ab","owner_name":"Ada Lovelace","owner_email":"ada@example.com",
        "shared_at":"2026-02-14T08:30:05.123456+00:00","permissions":"can_edit"})");
}

SharedEntry shareOf(const QUuid &entryId, SharePermission permission)
{
    SharedEntry entry = SharedEntry::fromJson(shareRow(), shareOptions());
    entry.entryId = entryId;
    entry.permissions = permission;
    return entry;
}

TEST(SharedEntryRow, decodesTheBackendRowAndWritesItBack)
{
    const SharedEntry entry = SharedEntry::fromJson(shareRow(), shareOptions());
    EXPECT_EQ(entry.entryId, kNote);
    EXPECT_EQ(lowerText(entry.ownerId), kOwnerText);
    EXPECT_EQ(entry.ownerName, u"Ada Lovelace"_s);
    EXPECT_EQ(entry.sharedAt, QDateTime(QDate(2026, 2, 14), QTime(8, 30, 5, 123), Qt::UTC));
    EXPECT_EQ(entry.permissions, SharePermission::canEdit);
    const SharedEntry again = SharedEntry::fromJson(entry.toJson(shareOptions()), shareOptions());
    EXPECT_EQ(again.id, entry.id);
    EXPECT_EQ(again.sharedAt, entry.sharedAt);
    EXPECT_EQ(again.ownerEmail, entry.ownerEmail);
}

TEST(SharedEntryRow, optionalNamesAreAbsentWhenNullOrMissingAndBadValuesFail)
{
    Json row = shareRow();
    row["owner_name"] = nullptr;
    row.erase("owner_email");
    const SharedEntry entry = SharedEntry::fromJson(row, shareOptions());
    EXPECT_FALSE(entry.ownerName);
    EXPECT_FALSE(entry.ownerEmail);
    EXPECT_FALSE(entry.toJson(shareOptions()).contains("owner_name"));

    const std::vector<std::pair<const char *, Json>> broken{
        {"permissions", "admin"}, {"permissions", "Read_Only"}, {"entry_id", "not-a-uuid"},
        {"shared_at", nullptr},   {"owner_id", nullptr},       {"id", 7}};
    for (const auto &[key, value] : broken) {
        Json bad = shareRow();
        bad[key] = value;
        EXPECT_THROW(SharedEntry::fromJson(bad, shareOptions()), JsonDecodingError) << key << " " << value.dump();
    }
    Json list = Json::array({shareRow(), shareRow()});
    list[1]["permissions"] = "admin";
    EXPECT_THROW(decodeJsonValue<QList<SharedEntry>>(list, shareOptions()), JsonDecodingError);
}

TEST(SharedEntryRow, ownerDisplayNamePrefersANonEmptyNameThenAnyEmail)
{
    SharedEntry entry = SharedEntry::fromJson(shareRow(), shareOptions());
    EXPECT_EQ(entry.ownerDisplayName(), u"Ada Lovelace"_s);
    entry.ownerName = u""_s;
    EXPECT_EQ(entry.ownerDisplayName(), u"ada@example.com"_s);
    entry.ownerEmail = u""_s;
    EXPECT_EQ(entry.ownerDisplayName(), u""_s);
    entry.ownerEmail.reset();
    EXPECT_EQ(entry.ownerDisplayName(), u"Unknown"_s);
    entry.ownerName = u" "_s;
    EXPECT_EQ(entry.ownerDisplayName(), u" "_s);
}

TEST(ShareAccessRules, theFirstShareOfANoteDecides)
{
    const ShareAccess access{{shareOf(kOtherNote, SharePermission::fullAccess), shareOf(kNote, SharePermission::readOnly),
                              shareOf(kNote, SharePermission::canEdit)}};
    EXPECT_EQ(access.permission(kNote), SharePermission::readOnly);
    EXPECT_EQ(access.share(kNote)->permissions, SharePermission::readOnly);
    EXPECT_FALSE(access.canEdit(kNote, kOwnerText, kViewer));
    EXPECT_FALSE(access.share(QUuid::fromString(u"00000000-0000-4000-8000-000000000000")));
    EXPECT_FALSE(access.permission(QUuid::fromString(u"00000000-0000-4000-8000-000000000000")));
}

struct EditCase
{
    const char *name;
    std::optional<SharePermission> shared;
    std::optional<QString> ownerId;
    std::optional<QUuid> currentUser;
    bool canEdit;
    bool isOwner;
};

class ShareAccessCanEdit : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(ShareAccessCanEdit, decidesEditing)
{
    const EditCase &c = GetParam();
    ShareAccess access;
    if (c.shared)
        access.shares.append(shareOf(kNote, *c.shared));
    EXPECT_EQ(access.canEdit(kNote, c.ownerId, c.currentUser), c.canEdit);
    EXPECT_EQ(ShareAccess::isOwner(c.ownerId, c.currentUser), c.isOwner);
}

const QString kViewerUpper = upperText(kViewer);

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareAccessCanEdit,
    ::testing::Values(
        EditCase{"ownerInAnotherLetterCase", SharePermission::readOnly, kViewerUpper, kViewer, true, true},
        EditCase{"sharedCanEdit", SharePermission::canEdit, kOwnerText, kViewer, true, false},
        EditCase{"sharedFullAccess", SharePermission::fullAccess, kOwnerText, kViewer, true, false},
        EditCase{"sharedForCommentsOnly", SharePermission::canComment, kOwnerText, kViewer, false, false},
        EditCase{"sharedReadOnly", SharePermission::readOnly, kOwnerText, kViewer, false, false},
        EditCase{"anotherUsersNoteNotShared", std::nullopt, kOwnerText, kViewer, false, false},
        EditCase{"noOwnerIdNotShared", std::nullopt, std::nullopt, kViewer, true, false},
        EditCase{"signedOutNotShared", std::nullopt, kOwnerText, std::nullopt, true, false},
        EditCase{"signedOutSharedReadOnly", SharePermission::readOnly, kOwnerText, std::nullopt, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
