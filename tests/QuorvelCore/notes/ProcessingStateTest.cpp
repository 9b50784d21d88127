/*
 * Checks the fixed texts of the small enumerations used by notes: processing status and step,
 * mood, source type, message role, task priority and recurrence. Parsing is exact, so another
 * letter case, a stray blank or an empty text gives no value instead of a near match. The parse
 * functions report that with std::nullopt, while decodeJsonValue throws a JsonDecodingError for
 * the same text. Display names, emoji and symbols are separate from the stored texts and are
 * compared as literals.
 */
#include "notes/ConversationMessage.h"
#include "notes/EntrySourceType.h"
#include "notes/JournalTask.h"
#include "notes/ProcessingState.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ProcessingStateTest, TextsMatchExactlyAndOnlyTheirOwnEnumeration)
{
    // The two enumerations end in words that look alike: a status is "completed" and a step is
    // "complete". Each parser must refuse the other's word, or a value from the wrong column would
    // pass unnoticed.
    EXPECT_EQ(parseProcessingStatus(u"completed"), ProcessingStatus::completed);
    EXPECT_EQ(parseProcessingStep(u"completed"), std::nullopt);
    EXPECT_EQ(parseProcessingStep(u"complete"), ProcessingStep::complete);
    EXPECT_EQ(parseProcessingStatus(u"complete"), std::nullopt);
    EXPECT_EQ(parseProcessingStep(u"extracting_content"), ProcessingStep::extractingContent);
    EXPECT_EQ(parseProcessingStep(u"analyzing_with_ai"), ProcessingStep::analyzingWithAI);
    EXPECT_EQ(parseProcessingStep(u"generating_tasks"), ProcessingStep::generatingTasks);
    // Tried on both parsers. The first text is the enumerator's spelling in C++, which is not its
    // stored form "extracting_content".
    for (const char16_t *wrong : {u"extractingContent", u"Pending", u" pending", u"pending ", u""}) {
        EXPECT_EQ(parseProcessingStatus(wrong), std::nullopt);
        EXPECT_EQ(parseProcessingStep(wrong), std::nullopt);
    }
    // "Calm" is the display name of the mood, and display names cannot be parsed back.
    EXPECT_EQ(parseMood(u"Calm"), std::nullopt);
}

TEST(ProcessingStateTest, StepsCarryTheirProgressLinesAndSymbols)
{
    EXPECT_EQ(displayText(ProcessingStep::generatingTasks), QStringLiteral("Identifying action items..."));
    EXPECT_EQ(symbolName(ProcessingStep::vectorizing), QStringLiteral("point.3.connected.trianglepath.dotted"));
    EXPECT_EQ(displayText(ProcessingStep::complete), QStringLiteral("Complete!"));
    EXPECT_EQ(encodeJsonValue(ProcessingStep::analyzingWithAI), Json("analyzing_with_ai"));
}

TEST(ProcessingStateTest, MoodsHaveTenDistinctEmojiAndCapitalisedNames)
{
    const QList<Mood> moods = allMoods();
    ASSERT_EQ(moods.size(), 10);
    EXPECT_EQ(moods.first(), Mood::focused);
    EXPECT_EQ(moods.last(), Mood::determined);
    // A set drops duplicates, so a size of ten for ten moods proves that no two share an emoji.
    QSet<QString> emojis;
    for (Mood mood : moods)
        emojis.insert(emoji(mood));
    EXPECT_EQ(emojis.size(), 10);
    EXPECT_EQ(displayName(Mood::calm), QStringLiteral("Calm"));
    EXPECT_EQ(emoji(Mood::calm), QStringLiteral("😌"));
    EXPECT_EQ(emoji(Mood::excited), QStringLiteral("✨"));
}

TEST(ProcessingStateTest, JsonRejectsUnknownTextAsCorruptAndOtherTypesAsMismatch)
{
    EXPECT_EQ(decodeJsonValue<Mood>(Json("calm")), Mood::calm);
    // Caught by hand because the error's kind has to be looked at. FAIL() is reached when nothing
    // was thrown.
    try {
        decodeJsonValue<Mood>(Json("Calm"));
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingErrorKind::dataCorrupted);
    }
    try {
        // A number is typeMismatch, whereas a string outside the enumeration is dataCorrupted, so
        // callers can tell the two apart.
        decodeJsonValue<ProcessingStatus>(Json(3));
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingErrorKind::typeMismatch);
    }
}

TEST(EntrySourceTypeTest, CasesRoundTripWithLabelsSymbolsAndColours)
{
    const QList<EntrySourceType> all = allEntrySourceTypes();
    ASSERT_EQ(all.size(), 6);
    // Goes through allEntrySourceTypes, so a case added to that list is covered here at once; the
    // size check above then needs its new number.
    for (EntrySourceType type : all)
        EXPECT_EQ(decodeJsonValue<EntrySourceType>(encodeJsonValue(type)), type);
    EXPECT_EQ(parseEntrySourceType(u"ixa"), EntrySourceType::ixa);
    // The label differs from the stored text "ixa", so labels must not be saved or parsed.
    EXPECT_EQ(label(EntrySourceType::ixa), QStringLiteral("Tuvo"));
    EXPECT_EQ(colorName(EntrySourceType::ixa), QStringLiteral("purple"));
    EXPECT_EQ(label(EntrySourceType::share), QStringLiteral("Shared"));
    EXPECT_EQ(parseEntrySourceType(u"Meeting"), std::nullopt);
    EXPECT_EQ(parseEntrySourceType(u"voice "), std::nullopt);
}

TEST(MessageRoleTest, OnlyExactLowerCaseRolesParse)
{
    EXPECT_EQ(parseMessageRole(u"assistant"), MessageRole::assistant);
    for (const char16_t *wrong : {u"Assistant", u" user", u"", u"USER"})
        EXPECT_EQ(parseMessageRole(wrong), std::nullopt);
}

TEST(TaskPriorityTest, SortsMostImportantFirstAndParsesExactTexts)
{
    QList<TaskPriority> priorities{TaskPriority::minimal, TaskPriority::low, TaskPriority::high, TaskPriority::medium};
    // std::sort uses the type's operator<, by which the more important priority is the smaller
    // one: high comes first and minimal last.
    std::sort(priorities.begin(), priorities.end());
    EXPECT_EQ(priorities, (QList<TaskPriority>{TaskPriority::high, TaskPriority::medium, TaskPriority::low,
                                               TaskPriority::minimal}));
    EXPECT_FALSE(TaskPriority::minimal < TaskPriority::high);
    EXPECT_EQ(parseTaskPriority(u"High"), std::nullopt);
    EXPECT_EQ(displayName(RecurrenceFrequency::weekly), QStringLiteral("Every week"));
    EXPECT_EQ(allRecurrenceFrequencies().size(), 3);
}
