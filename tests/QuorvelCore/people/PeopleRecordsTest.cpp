/*
 * Checks how records about people decode from backend rows and are written back, and how names,
 * initials and subtitles are derived from them. Small builders supply the required keys with extra
 * ones merged in, and backend() supplies the date decoding; rows then go through fromJson or, as
 * whole lists, through decodeJsonValue. The name table builds its records directly instead. The
 * tests share these helpers and constants but no mutable state.
 */
#include "people/Collaborator.h"
#include "people/ConnectionInvitation.h"
#include "people/ConnectionStatus.h"
#include "people/EntryCollaborator.h"
#include "people/UserSearchResult.h"
#include "sharing/SharedEntry.h"
#include "support/BackendDates.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace people_records_test {

constexpr auto kA = "a1b2c3d4-0000-4000-8000-000000000001";
constexpr auto kB = "b1b2c3d4-0000-4000-8000-000000000002";
constexpr auto kAt = "2026-02-14T08:30:05.123+00:00";

JsonOptions backend()
{
    return JsonOptions::withDates(BackendDates::strategy());
}

// A row with the required keys only; `extra` is merged over it.
Json row(Json base, const Json &extra)
{
    // A null in extra overwrites the key with an explicit null and does not remove it, so a row
    // that lacks a key has to erase it instead.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

Json collaboratorRow(const Json &extra = Json::object())
{
    return row({{"connection_id", kA}, {"collaborator_id", kB}, {"connected_at", kAt}}, extra);
}
Json invitationRow(const Json &extra = Json::object())
{
    return row({{"invitation_id", kA}, {"requester_id", kB}, {"requested_at", kAt}}, extra);
}
Json sentRow(const Json &extra = Json::object())
{
    return row({{"invitation_id", kA}, {"recipient_id", kB}, {"sent_at", kAt}}, extra);
}
Json searchRow(const Json &extra = Json::object())
{
    return row({{"user_id", kA}}, extra);
}

// A null pointer becomes an absent value, while "" becomes a present but empty string. The name
// rules depend on the difference: an absent email leads to "Unknown", an empty one to an empty
// name.
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

// Display name and initials over one name triple, the same for every record that names a person.
struct NameCase
{
    const char *fullName;
    const char *username;
    const char *email;
    QString displayName;
    QString initials;
};

TEST(PeopleRecordsTest, NamesAndInitialsFollowTheFirstRuleThatApplies)
{
    // The first source that applies wins: a non-empty full name, a non-empty username shown with
    // @, then an email even if empty. A full name is split at each space and its first two pieces
    // give a letter each, so "alpha  beta" gives alpha and an empty piece, hence A and not AB. A
    // name in one piece gives its first two visible characters; the joined emoji counts as one.
    const std::vector<NameCase> cases{
        {nullptr, nullptr, nullptr, u"Unknown"_s, u"??"_s},
        {"alpha beta gamma", "river", "a@x.org", u"alpha beta gamma"_s, u"AB"_s},
        {"alpha", nullptr, nullptr, u"alpha"_s, u"AL"_s},
        {" alpha", nullptr, nullptr, u" alpha"_s, u"A"_s},
        {"alpha ", nullptr, nullptr, u"alpha "_s, u"A"_s},
        {"alpha  beta", nullptr, nullptr, u"alpha  beta"_s, u"A"_s},
        {"", "river", nullptr, u"@river"_s, u"RI"_s},
        {nullptr, "river", "r@x.org", u"@river"_s, u"RI"_s},
        {nullptr, nullptr, "", u""_s, u""_s},
        {nullptr, "", "zoe@x.org", u"zoe@x.org"_s, u"ZO"_s},
        {"élodie", nullptr, nullptr, u"élodie"_s, u"ÉL"_s},
        {"👩‍💻x", nullptr, nullptr, u"👩‍💻x"_s, u"👩‍💻X"_s},
        {"   ", nullptr, nullptr, u"   "_s, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.displayName.toStdString());
        // The email comes before the two names, and all three have the same type, so swapped
        // arguments would still compile.
        Collaborator collaborator{QUuid::fromString(QLatin1StringView(kA)), QUuid::fromString(QLatin1StringView(kB)),
                                  text(c.email), text(c.fullName), text(c.username), {}, {}};
        EXPECT_EQ(collaborator.displayName(), c.displayName);
        EXPECT_EQ(collaborator.initials(), c.initials);

        const CollaboratorInvitation invitation{collaborator.id, collaborator.collaboratorId, text(c.email),
                                                text(c.fullName), text(c.username), {}, {}};
        const bool nameless = !c.fullName && !c.username && !c.email;
        EXPECT_EQ(invitation.displayName(), nameless ? u"Someone"_s : c.displayName);
        EXPECT_EQ(invitation.initials(), c.initials);

        const SentInvitation sent{collaborator.id, collaborator.collaboratorId, text(c.email), text(c.fullName),
                                  text(c.username), {}, {}};
        EXPECT_EQ(sent.displayName(), c.displayName);

        const UserSearchResult hit{collaborator.id, text(c.email), text(c.fullName), text(c.username), {}};
        EXPECT_EQ(hit.displayName(), c.displayName);
        EXPECT_EQ(hit.initials(), c.initials);
    }
}

TEST(PeopleRecordsTest, SearchSubtitleIsTheUserNameUnderAFullNameElseTheEmail)
{
    struct Case
    {
        Json extra;
        QString displayName;
        std::optional<QString> subtitle;
    };
    // Under a full name the subtitle is the username, and under a username it is the email. With
    // an email alone, name and subtitle are the same text; an empty username without an email
    // leaves no subtitle.
    const std::vector<Case> cases{
        {{{"full_name", "alpha beta"}, {"username", "river"}, {"email", "a@x.org"}}, u"alpha beta"_s, u"@river"_s},
        {{{"username", "river"}, {"email", "r@x.org"}}, u"@river"_s, u"r@x.org"_s},
        {{{"email", "e@x.org"}}, u"e@x.org"_s, u"e@x.org"_s},
        {{{"full_name", "alpha"}, {"username", ""}}, u"alpha"_s, std::nullopt},
        {Json::object(), u"Unknown"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto hit = UserSearchResult::fromJson(searchRow(c.extra), backend());
        EXPECT_EQ(hit.displayName(), c.displayName) << c.extra.dump();
        EXPECT_EQ(hit.subtitle(), c.subtitle) << c.extra.dump();
    }
}

// Each record: a full row reads back to the same JSON; nulls and missing optionals are absent and not written.
TEST(PeopleRecordsTest, RowsRoundTripAndNeverWriteNull)
{
    const Json names{{"email", "e@x.org"}, {"full_name", "Ada"}, {"username", "ada"}, {"avatar_url", "https://x/a.png"}};
    // username is left out, so the sparse row covers a missing key as well as null ones.
    const Json nulls{{"email", nullptr}, {"full_name", nullptr}, {"avatar_url", nullptr}};
    struct Case
    {
        const char *name;
        std::function<Json(const Json &)> roundTrip;
        Json required;
    };
    const std::vector<Case> cases{
        {"Collaborator", [](const Json &j) { return Collaborator::fromJson(j, backend()).toJson(backend()); },
         collaboratorRow()},
        {"CollaboratorInvitation",
         [](const Json &j) { return CollaboratorInvitation::fromJson(j, backend()).toJson(backend()); }, invitationRow()},
        {"SentInvitation", [](const Json &j) { return SentInvitation::fromJson(j, backend()).toJson(backend()); },
         sentRow()},
        {"UserSearchResult", [](const Json &j) { return UserSearchResult::fromJson(j, backend()).toJson(backend()); },
         searchRow()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json full = row(c.required, names);
        const Json written = c.roundTrip(full);
        for (auto it = full.begin(); it != full.end(); ++it) {
            if (it.key().ends_with("_at"))
                continue; // the date form is the backend decoder's own
            // The id constants are in lower case but ids are written in upper case, so the input
            // is upper-cased before comparing.
            if (it.key().ends_with("_id"))
                EXPECT_EQ(written.at(it.key()), QString::fromUtf8(it.value().get<std::string>()).toUpper().toStdString());
            else
                EXPECT_EQ(written.at(it.key()), it.value()) << it.key();
        }
        // The loop visits the input's keys alone; the size catches a key added on writing.
        EXPECT_EQ(written.size(), full.size());

        const Json sparse = c.roundTrip(row(c.required, nulls));
        // A null written out would raise this count: a Collaborator has to come back with its 3
        // required keys.
        EXPECT_EQ(sparse.size(), c.required.size()) << sparse.dump();
        for (const auto &key : {"email", "full_name", "username", "avatar_url"})
            EXPECT_FALSE(sparse.contains(key)) << key;
    }
}

TEST(PeopleRecordsTest, ABadRowFailsTheWholeList)
{
    struct Case
    {
        const char *name;
        std::function<void(const Json &)> decodeList;
        Json good;
        Json bad;
    };
    // Each row breaks one field in a different way. The number 42 shows that an optional name may
    // be absent or null but not of another JSON type.
    const std::vector<Case> cases{
        {"missing connected_at", [](const Json &l) { decodeJsonValue<QList<Collaborator>>(l, backend()); },
         collaboratorRow(), [] { auto r = collaboratorRow(); r.erase("connected_at"); return r; }()},
        {"null requester", [](const Json &l) { decodeJsonValue<QList<CollaboratorInvitation>>(l, backend()); },
         invitationRow(), invitationRow({{"requester_id", nullptr}})},
        {"id not a UUID", [](const Json &l) { decodeJsonValue<QList<SentInvitation>>(l, backend()); }, sentRow(),
         sentRow({{"invitation_id", "not-a-uuid"}})},
        {"name of the wrong kind", [](const Json &l) { decodeJsonValue<QList<UserSearchResult>>(l, backend()); },
         searchRow(), searchRow({{"full_name", 42}})},
        {"unreadable date", [](const Json &l) { decodeJsonValue<QList<SentInvitation>>(l, backend()); }, sentRow(),
         sentRow({{"sent_at", "yesterday"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list of two good rows shows that the throw below comes from the bad row. That row is
        // second, so a good one before it does not rescue the list.
        EXPECT_NO_THROW(c.decodeList(Json::array({c.good, c.good})));
        EXPECT_THROW(c.decodeList(Json::array({c.good, c.bad})), JsonDecodingError);
    }
}

TEST(PeopleRecordsTest, PermissionsAndStatusMatchTheirRawTextExactly)
{
    const Json share{{"id", kA},         {"entry_id", kB}, {"owner_id", kA},
                     {"shared_at", kAt}, {"owner_name", ""}, {"permissions", "can_edit"}};
    EXPECT_EQ(SharedEntry::fromJson(share, backend()).permissions, SharePermission::canEdit);
    // Matching is case-sensitive, and empty text has no default. One unknown permission rejects
    // the valid share beside it as well.
    for (const auto &bad : {"admin", "Read_Only", "CAN_EDIT", ""}) {
        Json badShare = share;
        badShare["permissions"] = bad;
        EXPECT_THROW(decodeJsonValue<QList<SharedEntry>>(Json::array({share, badShare}), backend()), JsonDecodingError)
            << bad;
    }
    // owner_name is present but empty, and still gives the fallback.
    EXPECT_EQ(SharedEntry::fromJson(share, backend()).ownerDisplayName(), u"Unknown"_s);

    EXPECT_EQ(parseConnectionStatus(u"accepted"), ConnectionStatus::accepted);
    for (const auto &status : {ConnectionStatus::pending, ConnectionStatus::accepted, ConnectionStatus::declined})
        EXPECT_EQ(parseConnectionStatus(toString(status)), status);
    // Unknown status text is reported as nullopt, where an unknown permission throws.
    EXPECT_EQ(parseConnectionStatus(u"Pending"), std::nullopt);
    EXPECT_EQ(parseConnectionStatus(u"rejected"), std::nullopt);
}

TEST(PeopleRecordsTest, ConnectionsAndSearchHitsAreEqualByIdAlone)
{
    auto first = Collaborator::fromJson(collaboratorRow({{"full_name", "Ada"}}), backend());
    // Same connection_id, but another name and collaborator_id. The set can be relied on to merge
    // the two only if the hash also ignores the fields that differ.
    auto second = Collaborator::fromJson(collaboratorRow({{"full_name", "Grace"}, {"collaborator_id", kA}}), backend());
    EXPECT_EQ(first, second);
    EXPECT_EQ(QSet<Collaborator>({first, second}).size(), 1);

    const auto hit = UserSearchResult::fromJson(searchRow({{"email", "a@x.org"}}), backend());
    const auto same = UserSearchResult::fromJson(searchRow({{"email", "b@x.org"}}), backend());
    const auto other = UserSearchResult::fromJson(searchRow({{"user_id", kB}}), backend());
    // hit and same share a user_id and count once; other is the second element.
    EXPECT_EQ(QSet<UserSearchResult>({hit, same, other}).size(), 2);
}

} // namespace people_records_test
} // namespace quorvel
