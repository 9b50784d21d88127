/*
 * Checks how a shared user's name and initials are derived from profiles, collaborators and
 * addresses, and how that record and EntryProcessingError read and write JSON. The JSON tests
 * start from a valid document and hand expectMutations a table of single changes, each with
 * whether decoding must succeed and, for failures, the expected error kind.
 */
#include "MutationTable.h"

#include "people/EntryCollaborator.h"
#include "people/SharedUserInfo.h"
#include "people/UserProfile.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(SharedUserInfoTest, InitialsFromDisplayNames)
{
    // Names are split at spaces and empty pieces dropped, so padding costs no letter and "  ada
    // byron " still gives AB. A tab does not separate, so that name is one piece and gives AD.
    // Upper-casing can lengthen the text: the first two characters of "ßen" become SSE.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("ada byron king"), QStringLiteral("AB")},
        {QStringLiteral("ada"), QStringLiteral("AD")},
        {QStringLiteral("a"), QStringLiteral("A")},
        {QString(), QStringLiteral("??")},
        {QStringLiteral("   "), QStringLiteral("??")},
        {QStringLiteral("  ada   byron "), QStringLiteral("AB")},
        {QStringLiteral("ada\tbyron"), QStringLiteral("AD")},
        {QStringLiteral("ßen"), QStringLiteral("SSE")},
        {QStringLiteral("👩‍💻 dev"), QStringLiteral("👩‍💻D")},
    };
    for (const auto &[name, initials] : cases)
        EXPECT_EQ(SharedUserInfo::initialsFrom(name), initials) << name.toStdString();
}

TEST(SharedUserInfoTest, EmailInitialPrefersAPieceWithAVowel)
{
    // The part before the @ is cut into pieces, and the first piece with a vowel gives the letter:
    // j.smith gives S. Without one the first character is used, so xyz.qrst gives X (y is no vowel
    // here) and 12345 gives 1. With nothing before the @, ann still supplies A.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("j.smith@example.org"), QStringLiteral("S")},
        {QStringLiteral("12345@example.org"), QStringLiteral("1")},
        {QStringLiteral("xyz.qrst@example.org"), QStringLiteral("X")},
        {QStringLiteral("42_zed@example.org"), QStringLiteral("Z")},
        {QStringLiteral("@ann.example.org"), QStringLiteral("A")},
        {QString(), std::nullopt},
    };
    for (const auto &[email, initial] : cases)
        EXPECT_EQ(SharedUserInfo::emailInitial(email), initial) << email.toStdString();
}

TEST(SharedUserInfoTest, AvatarInitialFallsBackFromNameToEmail)
{
    EXPECT_EQ(SharedUserInfo::avatarInitial(QStringLiteral(" ada "), std::nullopt), QStringLiteral("A"));
    // A name that is itself an address gives way to the email, so bo wins over x; without an
    // email, the name is read as the address.
    EXPECT_EQ(SharedUserInfo::avatarInitial(QStringLiteral("x@y.z"), QStringLiteral("bo@y.z")), QStringLiteral("B"));
    EXPECT_EQ(SharedUserInfo::avatarInitial(QStringLiteral("ed@y.z"), std::nullopt), QStringLiteral("E"));
    EXPECT_EQ(SharedUserInfo::avatarInitial(QStringLiteral("  \n"), std::nullopt), std::nullopt);
    EXPECT_EQ(SharedUserInfo::avatarInitial(std::nullopt, std::nullopt), std::nullopt);
}

TEST(SharedUserInfoTest, ProfileAndCollaboratorIdentities)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a34-0000-4000-8000-00000000abcd"));
    const SharedUserInfo me = SharedUserInfo::fromProfile(UserProfile{id, std::nullopt, QString(), std::nullopt});
    EXPECT_EQ(me.name, QStringLiteral("Me"));
    EXPECT_EQ(me.initials, QStringLiteral("ME"));
    const SharedUserInfo spaces =
        SharedUserInfo::fromProfile(UserProfile{id, std::nullopt, QStringLiteral("   "), std::nullopt});
    EXPECT_EQ(spaces.name, QStringLiteral("   "));
    EXPECT_EQ(spaces.initials, QStringLiteral("??"));

    EntryCollaborator collaborator;
    collaborator.id = id;
    collaborator.fullName = QStringLiteral(" alpha");
    EXPECT_EQ(collaborator.initials(), QStringLiteral("A"));
    // An empty full name is passed over for the username. The @ appears in the displayed name but
    // not in the initials.
    collaborator.fullName = QString();
    collaborator.username = QStringLiteral("river");
    EXPECT_EQ(collaborator.displayName(), QStringLiteral("@river"));
    const SharedUserInfo info = SharedUserInfo::fromCollaborator(collaborator);
    EXPECT_EQ(info.initials, QStringLiteral("RI"));
    EXPECT_EQ(info.name, QStringLiteral("@river"));
    // The full name is still empty from above, so no source of a name is left.
    collaborator.username.reset();
    EXPECT_EQ(collaborator.displayName(), QStringLiteral("Unknown"));
    EXPECT_EQ(collaborator.initials(), QStringLiteral("??"));
}

TEST(SharedUserInfoTest, EqualityAndHashCoverEveryField)
{
    const SharedUserInfo a{QUuid::createUuid(), QStringLiteral("AB"), QStringLiteral("Ada"), std::nullopt,
                           QStringLiteral("a.png")};
    SharedUserInfo b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // One changed field breaks equality. Hashes of unequal values are not compared, since they may
    // collide.
    b.avatarUrl = QStringLiteral("b.png");
    EXPECT_NE(a, b);
}

TEST(SharedUserInfoTest, JsonMutations)
{
    const Json valid = Json::parse(R"({"id":"6F1C2A34-0000-4000-8000-00000000ABCD","initials":"AB","name":"Ada",
        "email":"a@b.c","avatarUrl":"x"})");
    const SharedUserInfo info = SharedUserInfo::fromJson(valid);
    EXPECT_EQ(info.toJson(), valid);
    Json lower = valid;
    // An id is read in either case and written in upper case, so this document comes back as
    // valid.
    lower["id"] = "6f1c2a34-0000-4000-8000-00000000abcd";
    EXPECT_EQ(SharedUserInfo::fromJson(lower).toJson(), valid);
    using K = JsonDecodingErrorKind;
    // Required keys tell an absent, a null and a wrongly typed value apart, and a malformed id is
    // corrupt data. A missing email, a null avatar and an unknown key are accepted.
    expectMutations(valid,
                    {
                        {"missing initials", removeKey("initials"), false, K::keyNotFound},
                        {"null name", setKey("name", nullptr), false, K::valueNotFound},
                        {"numeric name", setKey("name", 3), false, K::typeMismatch},
                        {"bad uuid", setKey("id", "not-a-uuid"), false, K::dataCorrupted},
                        {"missing email", removeKey("email"), true},
                        {"null avatar", setKey("avatarUrl", nullptr), true},
                        {"extra key", setKey("extra", 1), true},
                    },
                    [](const Json &json) { return SharedUserInfo::fromJson(json); });
}

TEST(EntryProcessingErrorTest, EveryKeyIsOptionalButMustBeText)
{
    EXPECT_EQ(EntryProcessingError::fromJson(Json::object()), EntryProcessingError{});
    // The at value comes back as the same text, not in another date form.
    const Json valid = Json::parse(R"({"stage":"notetaker","message":"boom","at":"2025-01-01 10:00:00+00"})");
    EXPECT_EQ(EntryProcessingError::fromJson(valid).toJson(), valid);
    expectMutations(valid,
                    {
                        {"null stage", setKey("stage", nullptr), true},
                        {"numeric message", setKey("message", 1), false, JsonDecodingErrorKind::typeMismatch},
                        {"extra key", setKey("code", "x"), true},
                    },
                    [](const Json &json) { return EntryProcessingError::fromJson(json); });
}
