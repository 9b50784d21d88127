/*
 * Checks what a Tuvo call is told about the user and their first note, and how the id of that note
 * is read back from preferences. A context is made from an optional name and an optional note,
 * then asked for the spoken greeting and for the variables handed to the call. The cleaning of
 * names, titles and tasks happens in make, so both results draw on the same cleaned values.
 */
#include "assistant/TuvoCallIntro.h"
#include "assistant/TuvoCallIntroContext.h"
#include "notes/JournalEntry.h"
#include "preferences/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

JournalEntry introNoteWith(QString title, QStringList taskTitles)
{
    JournalEntry note;
    note.id = QUuid(u"0A0B0C0D-0000-4000-8000-000000000001"_s);
    note.title = std::move(title);
    for (const QString &task : taskTitles) {
        JournalTask row;
        row.title = task;
        note.generatedTasks.append(row);
    }
    return note;
}

TEST(TuvoCallIntroContextTest, NameTitleAndTasksFromTheFirstNote)
{
    // The input holds one case for each cleaning rule. The name is trimmed and cut to its first
    // word, and the title loses its outer spaces and closing exclamation marks. Of the five tasks
    // the blank one is dropped and the next three are kept, so "Extra" falls away.
    const TuvoCallIntroContext context = TuvoCallIntroContext::make(
        u"  Ada Lovelace "_s, introNoteWith(u" Plan the launch!! "_s, {u" Book venue "_s, u"  "_s, u"Invite press"_s, u"Print"_s, u"Extra"_s}));
    EXPECT_EQ(context.firstName, u"Ada"_s);
    EXPECT_EQ(context.noteTitle, u"Plan the launch"_s);
    EXPECT_EQ(context.noteTasks, QStringList({u"Book venue"_s, u"Invite press"_s, u"Print"_s}));
    EXPECT_EQ(context.greeting(), u"Hi Ada, I'm Tuvo. I read your note about Plan the launch. Want me to keep those tasks together in a project?"_s);
    const QMap<QString, QString> variables = context.dynamicVariables(u"tok"_s);
    EXPECT_EQ(variables.value(u"secret__tuvo_token"_s), u"tok"_s);
    EXPECT_EQ(variables.value(u"first_note_tasks"_s), u"Book venue, Invite press, Print"_s);
    EXPECT_EQ(variables.value(u"first_note_id"_s), u"0a0b0c0d-0000-4000-8000-000000000001"_s);
}

TEST(TuvoCallIntroContextTest, GreetingsWithoutNameOrNote)
{
    // An email address isn't used as a first name, so the greeting leaves the name out.
    EXPECT_EQ(TuvoCallIntroContext::make(u"ada@example.com"_s, std::nullopt).greeting(),
              u"Hi, I'm Tuvo. Tell me what you're working on this week and I'll keep track of it."_s);
    const TuvoCallIntroContext untasked = TuvoCallIntroContext::make(std::nullopt, introNoteWith(u"Ideas"_s, {}));
    EXPECT_EQ(untasked.greeting(), u"Hi, I'm Tuvo. I read your note about Ideas. Want me to file it in a project so it's easy to find?"_s);
    EXPECT_EQ(TuvoCallIntroContext::make(std::nullopt, std::nullopt).dynamicVariables(u"t"_s).value(u"first_note_id"_s), QString());
}

TEST(TuvoCallIntroContextTest, LongTitlesAreCutAtAWord)
{
    // With "end." the title is 104 characters long. The first 80 hold sixteen repeats of "word ",
    // so the cut has to fall after a complete word and leave no trailing space.
    const QString words = QString(u"word "_s).repeated(20); // 100 characters
    const TuvoCallIntroContext context = TuvoCallIntroContext::make(std::nullopt, introNoteWith(words + u"end."_s, {}));
    EXPECT_LE(context.noteTitle.size(), 80);
    EXPECT_TRUE(context.noteTitle.endsWith(u"word"_s));
    // Ninety characters without a space offer no word to cut at, so the title is cut at exactly
    // 80.
    const TuvoCallIntroContext solid = TuvoCallIntroContext::make(std::nullopt, introNoteWith(QString(90, u'x'), {}));
    EXPECT_EQ(solid.noteTitle.size(), 80);
}

TEST(TuvoCallIntroContextTest, TheFirstRunNoteIdIsReadPerUser)
{
    InMemoryPreferences preferences;
    const QUuid user(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    EXPECT_EQ(TuvoCallIntro::firstRunNoteId(user, preferences), std::nullopt);
    // The key ends in the user's id, bare and in lower case, although the id was given in upper
    // case. Another spelling would miss the stored value.
    preferences.setString(u"tuvo_intro_first_run_note_v1_2b5a1c9e-0000-4000-8000-0000000000ab"_s,
                          u"0A0B0C0D-0000-4000-8000-000000000001"_s);
    EXPECT_EQ(TuvoCallIntro::firstRunNoteId(user, preferences), QUuid(u"0A0B0C0D-0000-4000-8000-000000000001"_s));
    preferences.setString(u"tuvo_intro_first_run_note_v1_2b5a1c9e-0000-4000-8000-0000000000ab"_s, u"not an id"_s);
    // Text that is no id reads as no note, not as a null id that a caller might go on to look up.
    EXPECT_EQ(TuvoCallIntro::firstRunNoteId(user, preferences), std::nullopt);
}

} // namespace
} // namespace quorvel
