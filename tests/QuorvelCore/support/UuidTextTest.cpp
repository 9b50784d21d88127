/*
 * Checks writing UUIDs in upper or lower case and reading them back from UTF-16 or UTF-8, where
 * just the 36-character hyphenated form is accepted.
 */
#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(UuidTextTest, WritesTheCaseAskedForAndReadsEither)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a34-9d3e-4b8a-a1f2-00000000abcd"));
    EXPECT_EQ(upperText(id), QStringLiteral("6F1C2A34-9D3E-4B8A-A1F2-00000000ABCD"));
    EXPECT_EQ(lowerText(id), QStringLiteral("6f1c2a34-9d3e-4b8a-a1f2-00000000abcd"));
    EXPECT_EQ(uuidText(id, UuidCase::upper), upperText(id));
    EXPECT_EQ(parseUuidText(upperText(id)), id);
    EXPECT_EQ(parseUuidText(lowerText(id)), id);
    EXPECT_EQ(parseUuidText(u"6f1c2a34-9D3E-4b8a-A1F2-00000000abcd"), id);
    // The nil UUID is a value like any other: the result holds a null QUuid and is not nullopt.
    EXPECT_EQ(parseUuidText(u"00000000-0000-0000-0000-000000000000"), QUuid());
    // The same from UTF-8 bytes.
    EXPECT_EQ(parseUuidText(std::string_view("6f1c2a34-9D3E-4b8a-A1F2-00000000abcd")), id);
}

TEST(UuidTextTest, RejectsEveryOtherShape)
{
    // Some rows have the right length but wrong content: the leading space replaces a digit. The
    // last is 35 UTF-16 units but 36 UTF-8 bytes, so a length check on the bytes alone would let
    // it through.
    for (const char16_t *text : {u"", u"not-a-uuid", u"{6f1c2a34-9d3e-4b8a-a1f2-00000000abcd}",
                                 u"6f1c2a349d3e4b8aa1f200000000abcd", u"6f1c2a34-9d3e-4b8a-a1f2-00000000abcg",
                                 u" 6f1c2a34-9d3e-4b8a-a1f2-00000000abc", u"6f1c2a34_9d3e-4b8a-a1f2-00000000abcd",
                                 u"6f1c2a34-9d3e-4b8a-a1f2-00000000abcé", u"6f1c2a34-9d3e-4b8a-a1f2-0000000abcé"}) {
        const QString shape = QString::fromUtf16(text);
        EXPECT_EQ(parseUuidText(shape), std::nullopt) << shape.toStdString();
        EXPECT_EQ(parseUuidText(std::string_view(shape.toStdString())), std::nullopt) << shape.toStdString();
    }
}
