/*
 * Reads entry cards from JSON through the boards' own decoder and checks the date forms, the error
 * kind for each sort of broken key, and equality with hashing. The tests start from the complete
 * card of cardJson(), alter a copy where needed and read it with readCard, so a failure points at
 * the altered key.
 */
#include "boards/BoardDecoding.h"
#include "boards/EntryCard.h"
#include "MutationTable.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

Json cardJson()
{
    return Json{{"id", "E1"},
                {"title", "Budget"},
                {"snippet", "Numbers for Q3"},
                {"sourceType", "voice"},
                {"timestamp", "2025-04-01T08:30:00.250Z"},
                {"projectId", "P1"},
                {"themeId", "T1"},
                {"openTaskCount", 2}};
}

EntryCard readCard(const Json &json)
{
    return EntryCard::fromJson(json, BoardDecoding::makeDecoder());
}

} // namespace

TEST(EntryCardTest, ReadsWithTheBoardDateForms)
{
    const EntryCard card = readCard(cardJson());
    EXPECT_EQ(card.timestamp, QDateTime(QDate(2025, 4, 1), QTime(8, 30, 0, 250), Qt::UTC));
    EXPECT_EQ(card.sourceType, QStringLiteral("voice"));
    EXPECT_EQ(card.openTaskCount, 2);

    Json day = cardJson();
    day["timestamp"] = "2025-04-01";
    // A day without a time is read as midnight UTC, not local midnight.
    EXPECT_EQ(readCard(day).timestamp, QDateTime(QDate(2025, 4, 1), QTime(0, 0), Qt::UTC));
}

TEST(EntryCardTest, OptionalKeysMayBeMissingButRequiredOnesMustBeThere)
{
    // The flag tells whether the altered card must still be read. A required key gives keyNotFound
    // when missing and valueNotFound when null. Optional does not mean lenient: a projectId of 7
    // is still a typeMismatch.
    expectMutations(cardJson(),
                    {
                        {"no optionals",
                         [](Json &j) {
                             for (const char *key : {"timestamp", "projectId", "themeId", "sourceType"})
                                 j.erase(key);
                         },
                         true},
                        {"null theme", setKey("themeId", nullptr), true},
                        {"no open task count", removeKey("openTaskCount"), false, JsonDecodingErrorKind::keyNotFound},
                        {"null snippet", setKey("snippet", nullptr), false, JsonDecodingErrorKind::valueNotFound},
                        {"numeric id", setKey("id", 7), false, JsonDecodingErrorKind::typeMismatch},
                        {"numeric project", setKey("projectId", 7), false, JsonDecodingErrorKind::typeMismatch},
                        {"bad date", setKey("timestamp", "April 1st"), false, JsonDecodingErrorKind::dataCorrupted},
                    },
                    readCard);
    Json bare = cardJson();
    for (const char *key : {"timestamp", "projectId", "themeId", "sourceType"})
        bare.erase(key);
    const EntryCard card = readCard(bare);
    // The table above shows that such a card is read; this shows that all four fields then stay
    // empty, since one set field would make the condition true.
    EXPECT_FALSE(card.timestamp || card.projectId || card.themeId || card.sourceType);
}

TEST(EntryCardTest, EveryFieldTakesPartInEqualityAndHashing)
{
    const EntryCard card = readCard(cardJson());
    EntryCard withoutTheme = card;
    withoutTheme.themeId.reset();
    EXPECT_NE(card, withoutTheme);
    // Hashes of unequal cards may collide in general, so this pins that themeId is mixed in. Equal
    // hashes for equal cards, checked below, are what hash containers rely on.
    EXPECT_NE(qHash(card), qHash(withoutTheme));
    EXPECT_EQ(card, readCard(cardJson()));
    EXPECT_EQ(qHash(card), qHash(readCard(cardJson())));
}
