/*
 * Compares the complete Markdown exported for a note with literal text, so that a changed space,
 * blank line or heading fails. The helpers build a note at a fixed moment and its tasks; the tests
 * then fill in sections and vary the locale and the time zone handed to the export.
 */
#include "NoteMarkdownExport.h"

#include "notes/JournalEntry.h"

#include <QtCore/QTimeZone>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The time is 20:30 UTC in December, which reads 21:30 in Berlin and 15:30 in New York, so a zone
// that is ignored shows up.
JournalEntry noteAt(const QString &title)
{
    JournalEntry entry;
    entry.id = QUuid::fromString(QStringLiteral("{6f1c2a3e-0000-4000-8000-000000000001}"));
    entry.title = title;
    entry.timestamp = QDateTime(QDate(2026, 12, 17), QTime(20, 30), QTimeZone::utc());
    return entry;
}

JournalTask task(const QString &title, bool done)
{
    JournalTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.isCompleted = done;
    return t;
}

TEST(NoteMarkdownExport, emptyNoteEndsInALineFeed)
{
    const QString text = noteMarkdownExport(noteAt(QStringLiteral("Standup")), QStringLiteral("en_US"),
                                            QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(text, QStringLiteral("# Standup\n\n_Thursday, December 17, 2026 at 9:30\u202FPM_\n"));
}

TEST(NoteMarkdownExport, writesEverySectionInOrderAndInTheLocale)
{
    // The asterisks in the title must come out as they are, not escaped.
    JournalEntry entry = noteAt(QStringLiteral("Plan **launch**"));
    entry.aiSummary = QStringLiteral("Generated");
    entry.liveSummary = QStringLiteral("Live line one\nline two");
    // A task without a title still gets its line, "- [ ] " with the trailing space.
    entry.generatedTasks = {task(QStringLiteral("Book room"), true), task(QString(), false)};
    entry.rawContent = QStringLiteral("We talked.\nThen left.");
    // Shared by both locales: only the date line is translated, the headings stay English. After a
    // transcript no line feed is added.
    const QString body = QStringLiteral("## Summary\nLive line one\nline two\n\n## Tasks\n- [x] Book room\n- [ ] \n\n"
                                        "## Transcript\nWe talked.\nThen left.");
    EXPECT_EQ(noteMarkdownExport(entry, QStringLiteral("en_US"), QStringLiteral("Europe/Berlin")),
              QStringLiteral("# Plan **launch**\n\n_Thursday, December 17, 2026 at 9:30\u202FPM_\n\n") + body);
    EXPECT_EQ(noteMarkdownExport(entry, QStringLiteral("de_DE"), QStringLiteral("Europe/Berlin")),
              QStringLiteral("# Plan **launch**\n\n_Donnerstag, 17. Dezember 2026 um 21:30_\n\n") + body);

    // A blank live summary hides the generated one; without a transcript the text ends after the tasks.
    entry.liveSummary = QString();
    // Without raw content the transcript's heading goes too, along with the blank line before it.
    entry.rawContent.clear();
    EXPECT_EQ(noteMarkdownExport(entry, QStringLiteral("de_DE"), QStringLiteral("America/New_York")),
              QStringLiteral("# Plan **launch**\n\n_Donnerstag, 17. Dezember 2026 um 15:30_\n\n"
                             "## Tasks\n- [x] Book room\n- [ ] \n"));
}

} // namespace
