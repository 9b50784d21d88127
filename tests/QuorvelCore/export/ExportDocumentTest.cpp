/*
 * Checks the two forms of an export without any backend: the JSON text from
 * ExportDocument::encoded() and the Markdown companion from renderMarkdown(). Documents are built
 * in memory, rendered, and for the most part compared with the complete expected text, so a change
 * of spacing, key order or escaping fails a test. The row tests go the other way and check what
 * fromJson accepts from a backend row and what it refuses with JsonDecodingError.
 */
#include "export/ExportDocument.h"

#include "support/JsonDecodingError.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Written in lower case here, while the JSON file shows both ids in upper case.
const QUuid projectId = QUuid(u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"_s);
const QUuid noteId = QUuid(u"6ba7b810-9dad-41d1-80b4-00c04fd430c8"_s);

// Each value is there for a rule of the encoder: the slash in a keyword, the quotes and the accent
// in the title, the emoji outside the basic plane, and a fraction. The metadata lists zeta before
// alpha, and ordered_json keeps that order, so the sorted keys in the output have to come from the
// encoder.
ExportDocument smallDocument()
{
    ExportDocument document;
    document.exportedAt = u"2026-03-04T09:15:30Z"_s;
    ProjectRow project;
    project.id = projectId;
    project.name = u"Launch"_s;
    project.emoji = u"🚀"_s;
    project.keywords = QStringList{u"a/b"_s};
    project.isHidden = false;
    document.projects.append(project);
    EntryRow note;
    note.id = noteId;
    note.title = u"Caf\u00e9 \"plan\""_s;
    note.projectId = projectId;
    note.audioDuration = 12.5;
    note.metadata = nlohmann::ordered_json::parse(R"({"zeta":null,"alpha":{"b":1,"a":[true,null]}})");
    document.entries.append(note);
    return document;
}

TEST(ExportJsonTest, TheFileHasSortedKeysTwoSpaceIndentEscapedSlashesAndUpperCaseIds)
{
    // Fields that were never set are left out, yet a null inside metadata is kept, because that
    // content belongs to the note. An empty list stays on one line, a space stands on both sides
    // of the colon, and there is no newline after the last brace.
    const QByteArray expected = R"({
  "entries" : [
    {
      "audio_duration" : 12.5,
      "id" : "6BA7B810-9DAD-41D1-80B4-00C04FD430C8",
      "metadata" : {
        "alpha" : {
          "a" : [
            true,
            null
          ],
          "b" : 1
        },
        "zeta" : null
      },
      "project_id" : "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
      "title" : "Café \"plan\""
    }
  ],
  "exported_at" : "2026-03-04T09:15:30Z",
  "folders" : [],
  "format" : "tuvo-export",
  "format_version" : 1,
  "projects" : [
    {
      "emoji" : "🚀",
      "id" : "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
      "is_hidden" : false,
      "keywords" : [
        "a\/b"
      ],
      "name" : "Launch"
    }
  ],
  "tasks" : []
})";
    EXPECT_EQ(smallDocument().encoded(), expected);
}

TEST(ExportJsonTest, AnEmptyDocumentHasFourEmptyListsAndNoProfileKey)
{
    ExportDocument document;
    document.exportedAt = u"2026-03-04T09:15:30Z"_s;
    // Parsing the encoded text also proves that an empty document is valid JSON.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(document.encoded().toStdString());
    EXPECT_FALSE(json.contains("profile"));
    for (const char *list : {"entries", "folders", "projects", "tasks"})
        EXPECT_EQ(json[list], nlohmann::ordered_json::array()) << list;
    // Control characters are escaped as JSON requires; the document reads back.
    document.entries.append(EntryRow{.id = noteId, .title = u"tab\there\nnew\u0001"_s});
    // The raw literal holds backslashes, not control characters: tab and newline use their short
    // escapes, and U+0001, which has none, takes the four-digit form.
    EXPECT_TRUE(document.encoded().contains(R"("tab\there\nnew\u0001")"));
    EXPECT_EQ(ExportDocument::fromJson(nlohmann::ordered_json::parse(document.encoded().toStdString())).entries.first().title,
              document.entries.first().title);
}

// Reading a backend row: id required, null and missing alike absent, a wrong type fails the row.
TEST(ExportRowsTest, RowsReadStrictly)
{
    // One row covers the tolerant side: a null title, a null metadata, many missing fields and a
    // key the row type does not know.
    const EntryRow read = EntryRow::fromJson(nlohmann::ordered_json::parse(
        R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","title":null,"metadata":null,"tags":["x"],"unknown":5})"));
    EXPECT_EQ(read.id, noteId);
    EXPECT_FALSE(read.title);
    EXPECT_FALSE(read.metadata);
    EXPECT_EQ(read.tags, QStringList{u"x"_s});
    // A title read as null is not written back as null; the key is simply absent, just as for a
    // field that never arrived.
    EXPECT_FALSE(read.toJson().contains("title"));

    // Each row breaks a single rule: no id, a malformed id, a number as title, a number among the
    // tags, text as a duration, and a malformed project id. An optional field may be absent, but a
    // bad value in it is not treated as absent.
    const struct
    {
        const char *row;
    } failing[] = {
        {R"({"title":"no id"})"},
        {R"({"id":"not-a-uuid"})"},
        {R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","title":5})"},
        {R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","tags":["a",3]})"},
        {R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","audio_duration":"long"})"},
        {R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","project_id":"nope"})"},
    };
    for (const auto &bad : failing)
        EXPECT_THROW(EntryRow::fromJson(nlohmann::ordered_json::parse(bad.row)), JsonDecodingError) << bad.row;
    // Text is not converted to a boolean, so "yes" fails the row instead of counting as completed.
    EXPECT_THROW(TaskRow::fromJson(nlohmann::ordered_json::parse(
                     R"({"id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8","is_completed":"yes"})")),
                 JsonDecodingError);
}

TEST(ExportMarkdownTest, AnEmptyDocumentIsSixLines)
{
    ExportDocument document;
    document.exportedAt = u"2026-03-04T09:15:30Z"_s;
    // The sixth line is the empty one after the final newline. The headings for projects and
    // standalone tasks appear only when there is something to list, whereas the one for entries is
    // always written.
    EXPECT_EQ(renderMarkdown(document),
              u"# Tuvo Cortivane export\n\nExported 2026-03-04T09:15:30Z. 0 entries, 0 tasks, 0 projects. "
              "The JSON file next to this one carries every field.\n\n## Entries\n"_s);
}

TEST(ExportMarkdownTest, TheCompanionFollowsItsRules)
{
    const QUuid otherNote = QUuid(u"00000000-0000-4000-8000-000000000002"_s);
    const QUuid undated = QUuid(u"00000000-0000-4000-8000-000000000003"_s);
    // No project or entry in the document has this id, so whatever refers to it points nowhere.
    const QUuid missing = QUuid(u"00000000-0000-4000-8000-000000000009"_s);

    ExportDocument document;
    document.exportedAt = u"2026-03-04T09:15:30Z"_s;
    document.projects.append(ProjectRow{.id = projectId, .name = u"Launch"_s, .description = u"Ship it"_s, .emoji = u"🚀"_s});
    // A project without a name is listed as untitled. The next one has an emoji that is set but
    // empty, which still puts the separating space before its name.
    document.projects.append(ProjectRow{.id = QUuid(u"00000000-0000-4000-8000-0000000000aa"_s)});
    document.projects.append(ProjectRow{.id = QUuid(u"00000000-0000-4000-8000-0000000000ab"_s), .name = u"Bare"_s,
                                        .emoji = u""_s});
    // Read oldest first, undated last.
    document.entries.append(EntryRow{.id = otherNote,
                                     .timestamp = u"2026-01-01T08:00:00Z"_s,
                                     .sourceType = u"voice"_s,
                                     .title = u"Older"_s,
                                     .rawContent = u"Same"_s,
                                     .aiSummary = u"Same"_s,
                                     .tags = QStringList{u"a"_s, u"b"_s},
                                     .projectId = projectId,
                                     .sourceUrl = u"https://example.com/x"_s,
                                     .handoffBrief = u"  \n "_s});
    // This text differs from its summary, so it gets a transcript block; the older note has the
    // same words in both and prints them once. Its project is unknown and it has no source, tags
    // or link, so the whole source line is dropped. The brief is printed untrimmed, while the
    // older note's brief of blanks alone gets no block.
    document.entries.append(EntryRow{.id = noteId,
                                     .timestamp = u"2026-02-01T08:00:00Z"_s,
                                     .title = u"Newer"_s,
                                     .rawContent = u"Spoken words"_s,
                                     .aiSummary = u"Summary"_s,
                                     .projectId = missing,
                                     .handoffBrief = u" brief \n"_s});
    // Without a timestamp the heading falls back to createdAt, and an empty title counts as
    // untitled. The entries are written in reverse, so this last one comes first.
    document.entries.append(EntryRow{.id = undated, .createdAt = u"2026-03-01"_s, .title = u""_s});
    document.tasks.append(TaskRow{.id = QUuid(u"00000000-0000-4000-8000-000000000101"_s),
                                  .entryId = noteId, .title = u"Done one"_s, .isCompleted = true,
                                  .scheduledDate = u"2026-02-02"_s});
    // A task whose completion is not set gets an open box. Tasks under an entry keep the
    // document's order, unlike the entries themselves.
    document.tasks.append(TaskRow{.id = QUuid(u"00000000-0000-4000-8000-000000000102"_s), .entryId = noteId,
                                  .title = u"Open one"_s, .remindAt = u"2026-02-03T09:00:00Z"_s});
    // This task names an entry that is not in the document, so it is listed neither under an entry
    // nor among the standalone tasks, but the total of 4 in the summary line includes it.
    document.tasks.append(TaskRow{.id = QUuid(u"00000000-0000-4000-8000-000000000103"_s), .entryId = missing,
                                  .title = u"Orphan"_s});
    document.tasks.append(TaskRow{.id = QUuid(u"00000000-0000-4000-8000-000000000104"_s), .title = u"Alone"_s});

    // The line with the brief ends in a space that belongs to the expected text; an editor that
    // strips trailing blanks would make this test fail.
    const QString expected = uR"(# Tuvo Cortivane export

Exported 2026-03-04T09:15:30Z. 3 entries, 4 tasks, 3 projects. The JSON file next to this one carries every field.

## Projects

- **🚀 Launch** — Ship it
- **Untitled project**
- ** Bare**

## Entries

### Untitled · 2026-03-01
### Newer · 2026-02-01T08:00:00Z
Summary

<details><summary>Transcript / original text</summary>

Spoken words

</details>

<details><summary>Hand-off brief</summary>

 brief 


</details>

Tasks:
- [x] Done one (2026-02-02)
- [ ] Open one · reminder 2026-02-03T09:00:00Z

### Older · 2026-01-01T08:00:00Z
_Source: voice · Project: Launch · Tags: a, b · Link: https://example.com/x_

Same

## Standalone tasks

- [ ] Alone
)"_s;
    EXPECT_EQ(renderMarkdown(document), expected);
}

} // namespace
} // namespace quorvel
