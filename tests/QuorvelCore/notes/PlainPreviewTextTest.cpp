/*
 * Checks plainPreviewText against a table of Markdown snippets and the preview text expected for
 * each.
 */
#include "notes/PlainPreviewText.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(PlainPreviewText, foldsMarkdownIntoOneLine)
{
    // Blank lines depend on what follows. Before plain text, two blank lines leave two spaces;
    // before a bullet they vanish into the single space that replaces the marker; before a heading
    // the two spaces stay and the separator dot comes after them.
    const struct
    {
        const char *why;
        const char *markdown;
        const char *preview;
    } cases[] = {
        {"empty", "", ""},
        {"only blanks and line feeds", " \n\t\n\n ", ""},
        {"a heading line, then the body", "# Title\nBody text", "Title Body text"},
        {"a later heading becomes a separator, later bullets a space", "Intro\n## Plan\n- one\n- two",
         "Intro \u00B7 Plan one two"},
        {"a tag keeps its number sign", "#tag at the start and a #second", "#tag at the start and a #second"},
        {"seven number signs are no heading", "####### Deep", "####### Deep"},
        {"bold loses its markers, italic keeps them", "**Bold** and *italic*", "Bold and *italic*"},
        {"one blank line is one space", "First\n\nSecond", "First Second"},
        {"two blank lines are two spaces", "First\n\n\nSecond", "First  Second"},
        {"a first bullet loses its marker", "  * item\n+ next", "item next"},
        {"blank lines before a bullet are taken with it", "Intro\n\n\n- one", "Intro one"},
        {"blank lines before a heading stay as spaces", "Intro\n\n\n### Next", "Intro  \u00B7 Next"},
        {"numbers, underscores, code, links and carriage returns pass", "1. _a_ `b`\r[c](d)", "1. _a_ `b`\r[c](d)"},
        {"a hyphen inside a line stays", "well-known - fact", "well-known - fact"},
    };
    // Both sides are decoded as UTF-8 because the separator dot is not ASCII. A failing row prints
    // its reason and the loop goes on.
    for (const auto &c : cases)
        EXPECT_EQ(plainPreviewText(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.preview)) << c.why;
}

} // namespace
