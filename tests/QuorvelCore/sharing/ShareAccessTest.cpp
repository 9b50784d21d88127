/*
 * Checks how a share row from the backend is decoded and written back, and how ShareAccess turns a
 * list of such rows into a permission for one note. The fixtures build on one JSON row: shareRow
 * supplies it, shareOf decodes it and then swaps in the note and permission a test needs. The
 * SharedEntryRow tests cover fields, bad values and the owner's display name, while the
 * ShareAccessRules tests cover the lookup by note and the editing decision over a table of owners,
 * users and shares.
 */
#include "sharing/ShareAccess.h"

#include "support/BackendDates.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

// The two note ids differ only in their last group, so a lookup has to compare the whole id.
const QUuid kNote = QUuid::fromString(u"4e2f9c1a-7b3d-4a5e-8f60-1a2b3c4d5e6f");
const QUuid kOtherNote = QUuid::fromString(u"4e2f9c1a-7b3d-4a5e-8f60-000000000002");
const QUuid kViewer = QUuid::fromString(u"9d8c7b6a-5f4e-4d3c-8b2a-19f8e7d6c5b4");
// The same id as owner_id in shareRow, kept as lower-case text because isOwner and canEdit take
// the owner as text.
const QString kOwnerText = u"c0ffee00-1234-4abc-9def-0123456789ab"_s;

JsonOptions shareOptions()
{
    return JsonOptions::withDates(BackendDates::strategy(), UuidCase::lower);
}

Json shareRow()
{
    // The timestamp carries six fractional digits and an explicit offset, so decoding it also
    // exercises precision beyond milliseconds.
    return Json::parse(R"({"id":"a1b2c3d4-0000-4000-8000-000000000001","entry_id":"4e2f9c1a-7b3d-4a5e-8f60-1a2b3c4d5e6f",
        "owner_id":"c0ffee00-1234-4abc-9def-0123456789ab","owner_name":"Ada Lovelace","owner_email":"ada@example.com",
        "shared_at":"2026-02-14T08:30:05.123456+00:00","permissions":"can_edit"})");
}

// Only the note and the permission vary between the results. Two shares made here have the same
// id, owner and date, so ShareAccess must tell them apart by entryId and position.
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
    // QTime holds milliseconds, so 05.123456 seconds is expected as 5 s 123 ms, with the last
    // three digits dropped.
    EXPECT_EQ(entry.sharedAt, QDateTime(QDate(2026, 2, 14), QTime(8, 30, 5, 123), Qt::UTC));
    EXPECT_EQ(entry.permissions, SharePermission::canEdit);
    // A second decode compares values rather than text, so the written date may be formatted
    // differently from the row as long as it reads back the same.
    const SharedEntry again = SharedEntry::fromJson(entry.toJson(shareOptions()), shareOptions());
    EXPECT_EQ(again.id, entry.id);
    EXPECT_EQ(again.sharedAt, entry.sharedAt);
    EXPECT_EQ(again.ownerEmail, entry.ownerEmail);
}

TEST(SharedEntryRow, optionalNamesAreAbsentWhenNullOrMissingAndBadValuesFail)
{
    Json row = shareRow();
    // One name is null and the other key is removed, because both forms must read as absent. On
    // writing, an absent name leaves its key out instead of becoming null.
    row["owner_name"] = nullptr;
    row.erase("owner_email");
    const SharedEntry entry = SharedEntry::fromJson(row, shareOptions());
    EXPECT_FALSE(entry.ownerName);
    EXPECT_FALSE(entry.ownerEmail);
    EXPECT_FALSE(entry.toJson(shareOptions()).contains("owner_name"));

    // Each pair replaces one field of an otherwise valid row, so a throw can only come from that
    // field. Permission names match by exact spelling: "Read_Only" fails although "read_only" is
    // valid.
    const std::vector<std::pair<const char *, Json>> broken{
        {"permissions", "admin"}, {"permissions", "Read_Only"}, {"entry_id", "not-a-uuid"},
        {"shared_at", nullptr},   {"owner_id", nullptr},       {"id", 7}};
    for (const auto &[key, value] : broken) {
        Json bad = shareRow();
        bad[key] = value;
        EXPECT_THROW(SharedEntry::fromJson(bad, shareOptions()), JsonDecodingError) << key << " " << value.dump();
    }
    // One unreadable row fails the whole list; the good row before it is not returned alone.
    Json list = Json::array({shareRow(), shareRow()});
    list[1]["permissions"] = "admin";
    EXPECT_THROW(decodeJsonValue<QList<SharedEntry>>(list, shareOptions()), JsonDecodingError);
}

TEST(SharedEntryRow, ownerDisplayNamePrefersANonEmptyNameThenAnyEmail)
{
    SharedEntry entry = SharedEntry::fromJson(shareRow(), shareOptions());
    EXPECT_EQ(entry.ownerDisplayName(), u"Ada Lovelace"_s);
    // An empty name is passed over for the email, but an email that is present is used even when
    // empty. "Unknown" appears only once the email is absent too. A name of one space counts as
    // non-empty and is returned untrimmed.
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
    // kNote is shared twice, first read only and then with editing. The earlier entry must win,
    // and the fullAccess share of the other note must not leak into the answer.
    const ShareAccess access{{shareOf(kOtherNote, SharePermission::fullAccess), shareOf(kNote, SharePermission::readOnly),
                              shareOf(kNote, SharePermission::canEdit)}};
    EXPECT_EQ(access.permission(kNote), SharePermission::readOnly);
    EXPECT_EQ(access.share(kNote)->permissions, SharePermission::readOnly);
    // The viewer is not the owner, so the result rests on the first share alone. Taking the
    // strongest share would give true here.
    EXPECT_FALSE(access.canEdit(kNote, kOwnerText, kViewer));
    EXPECT_FALSE(access.share(QUuid::fromString(u"00000000-0000-4000-8000-000000000000")));
    EXPECT_FALSE(access.permission(QUuid::fromString(u"00000000-0000-4000-8000-000000000000")));
}

// Every owner id × signed-in user × share of the note. Columns: not shared, read only, comment, edit, full access.
TEST(ShareAccessRules, canEditOverOwnerUserAndShare)
{
    // The order of these columns must match the order of the five booleans in every case below,
    // since both are read with the same index.
    const QList<std::optional<SharePermission>> shareColumns{std::nullopt, SharePermission::readOnly,
                                                             SharePermission::canComment, SharePermission::canEdit,
                                                             SharePermission::fullAccess};
    // An owner may edit whatever the share says, and a signed-out user may never edit. For others
    // the share decides: in the local draft row, no share gives true, read only and comment give
    // false, edit and full access give true. So a restrictive share takes away what an unshared
    // draft allows.
    const struct
    {
        const char *why;
        std::optional<QString> ownerId;
        std::optional<QUuid> currentUser;
        std::array<bool, 5> canEdit;
        bool isOwner;
    } cases[] = {
        {"own note, id in another letter case", upperText(kViewer), kViewer, {true, true, true, true, true}, true},
        {"own note, same letter case", lowerText(kViewer), kViewer, {true, true, true, true, true}, true},
        {"another user's note", kOwnerText, kViewer, {false, false, false, true, true}, false},
        {"no owner id: a local draft", std::nullopt, kViewer, {true, false, false, true, true}, false},
        {"signed out, another user's note", kOwnerText, std::nullopt, {false, false, false, false, false}, false},
        {"signed out, the last user's note", lowerText(kViewer), std::nullopt, {false, false, false, false, false},
         false},
        {"signed out, no owner id", std::nullopt, std::nullopt, {false, false, false, false, false}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShareAccess::isOwner(c.ownerId, c.currentUser), c.isOwner) << c.why;
        for (qsizetype column = 0; column < shareColumns.size(); ++column) {
            ShareAccess access;
            // The nullopt column appends nothing for kNote, which stands for a note that is not
            // shared.
            if (const std::optional<SharePermission> shared = shareColumns[column])
                access.shares.append(shareOf(kNote, *shared));
            // A full-access share of another note is present in every combination, so a lookup
            // that ignored the note id would turn expected false results into true.
            access.shares.append(shareOf(kOtherNote, SharePermission::fullAccess));
            EXPECT_EQ(access.canEdit(kNote, c.ownerId, c.currentUser), c.canEdit[size_t(column)])
                << c.why << ", share column " << column;
        }
    }
}

} // namespace
} // namespace quorvel
