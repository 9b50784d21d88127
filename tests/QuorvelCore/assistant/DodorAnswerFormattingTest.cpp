/*
 * Compares the Markdown note built from an answer with complete expected texts, and checks how
 * titles and headlines are shortened. The save helper passes a fixed locale and time zone to
 * savedNote, so the dates in the source list do not depend on the machine. Each table row holds an
 * input together with the result it must give.
 */
#include "assistant/DodorAnswerFormatting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using namespace DodorAnswerFormatting;

const QLocale answerLocale(QLocale::English, QLocale::UnitedStates);
const QTimeZone answerZone("America/New_York");

// n must be a single digit: it completes the last UUID group, which already has eleven digits, and
// a longer number would make the id malformed.
DodorChatSource answerSource(int n, QString title, std::optional<QDateTime> timestamp = std::nullopt)
{
    return {QUuid::fromString(u"2b5a1c9e-0000-4000-8000-00000000000"_s + QString::number(n)), std::move(title), timestamp,
            std::nullopt};
}

SavedNote save(const QString &answer, std::optional<QString> question = std::nullopt, QList<DodorChatSource> sources = {},
               NoteScope scope = NoteScope::everything())
{
    return savedNote(answer, question, sources, scope, answerLocale, answerZone);
}

// The title comes from a leading level-1 heading, else from a long enough question, else from a
// section heading, else from the headline of the text. With nothing to use it is "Tuvo answer".
TEST(DodorAnswerFormatting, SavedNoteGoldens)
{
    // 01:30 UTC on the 5th is still the 4th in New York.
    const QDateTime lateEvening(QDate(2026, 3, 5), QTime(1, 30), Qt::UTC);
    struct Case
    {
        const char *name;
        SavedNote actual;
        SavedNote expected;
    };
    // In the first row the third source repeats the id of the first and is dropped, though its
    // title differs. A blank title becomes "Untitled note", and a source without a time gets no
    // date. Text before the first section goes under Overview, while an answer without sections
    // goes under Answer.
    const QList<Case> cases{
        {"level-1 title, intro and sections, sources deduplicated",
         save(u"# The *pricing* call\n\nWe agreed.\n\n## Decisions\n- Keep €12\n# Later"_s, u"What did I decide about pricing?"_s,
              {answerSource(1, u"Pricing **call**"_s, lateEvening), answerSource(2, u"  "_s), answerSource(1, u"again"_s)}),
         {u"The pricing call"_s,
          u"## Overview\nWe agreed.\n\n## Decisions\n- Keep €12\n## Later\n\n## Sources\n- **Pricing call** (Mar 4, 2026)\n- **Untitled note**"_s,
          u"**Asked Tuvo:** What did I decide about pricing?"_s}},
        {"one fenced block loses its fence, plain answer under Answer",
         save(u"```markdown\nJust this.\n```"_s),
         {u"Just this"_s, u"## Answer\nJust this."_s, u"Saved from Ask Tuvo."_s}},
        {"two fenced blocks stay",
         save(u"```\na\n```\n```\nb\n```"_s),
         // The headline of the summary is its own "Answer" heading.
         {u"Answer"_s, u"## Answer\n```\na\n```\n```\nb\n```"_s, u"Saved from Ask Tuvo."_s}},
        {"first line plain: a later level-1 heading becomes level 2, short question loses to the section",
         save(u"Intro text\n# Next steps\nDo it"_s, u"Next steps?"_s, {}, NoteScope::project(u"Atlas"_s)),
         {u"Next steps"_s, u"## Overview\nIntro text\n\n## Next steps\nDo it"_s, u"**Asked Tuvo in Atlas:** Next steps?"_s}},
        {"own Sources heading: no second list; a long question wins over sections",
         save(u"## Sources\n- mine"_s, u"Which notes mention the Berlin office?"_s, {answerSource(3, u"x"_s)}, NoteScope::pinnedNotes(1)),
         {u"Which notes mention the Berlin office?"_s, u"## Sources\n- mine"_s,
          u"**Asked Tuvo about 1 selected note:** Which notes mention the Berlin office?"_s}},
        {"pinned plural, empty project name, no pinned",
         save(u"ok"_s, std::nullopt, {}, NoteScope::pinnedNotes(3)),
         {u"ok"_s, u"## Answer\nok"_s, u"Saved from Ask Tuvo about 3 selected notes."_s}},
        {"empty project name gives no phrase",
         save(u"ok"_s, u"q"_s, {}, NoteScope::project(QString())),
         {u"ok"_s, u"## Answer\nok"_s, u"**Asked Tuvo:** q"_s}},
        {"nothing at all", save(u"  "_s, u"  "_s, {}, NoteScope::pinnedNotes(0)), {u"Tuvo answer"_s, QString(), u"Saved from Ask Tuvo."_s}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.actual.title, c.expected.title) << c.name;
        EXPECT_EQ(c.actual.summaryMarkdown, c.expected.summaryMarkdown) << c.name;
        EXPECT_EQ(c.actual.bodyMarkdown, c.expected.bodyMarkdown) << c.name;
    }
}

TEST(DodorAnswerFormatting, LongTitlesAreCutAtAWordWithAnEllipsis)
{
    // Exactly 80 characters still fit, so no ellipsis is added.
    const QString eighty = QString(80, u'a');
    EXPECT_EQ(save(u"# "_s + eighty).title, eighty);
    // Twelve characters ten times make 120. Six repeats take 72, "Alpha" brings that to 77 and the
    // ellipsis to 78. The next word would reach 83 and is left out whole.
    const QString long120 = u"Alpha beta, "_s.repeated(10);
    const QString title = save(u"# "_s + long120).title;
    EXPECT_EQ(title, u"Alpha beta, Alpha beta, Alpha beta, Alpha beta, Alpha beta, Alpha beta, Alpha…"_s);
    EXPECT_LE(title.size(), 80);
}

// The kind of line counts for more than its position: a list item wins over a paragraph above it,
// and a heading is the last choice. Fenced code is skipped.
TEST(DodorAnswerFormatting, HeadlinePicksListThenParagraphThenHeading)
{
    struct Case
    {
        QString text;
        std::optional<QString> headline;
    };
    // A sentence ends at a mark followed by a space, so "v1.2" stays whole. Text with nothing but
    // punctuation gives no headline. 120 letters are cut to 97 plus three dots, which makes 100.
    const QList<Case> cases{
        {u"# Title\nA paragraph. More.\n1. **First** step! then\n- second"_s, u"First step"_s},
        {u"## Heading\nSome *paragraph* text.\n"_s, u"Some paragraph text"_s},
        {u"**Bold heading**\n```\nx\n```"_s, u"Bold heading"_s},
        {u"- - nested item"_s, u"nested item"_s},
        {u"```\ncode only\n```"_s, std::nullopt},
        {u"v1.2 is out"_s, u"v1.2 is out"_s},
        {u"?"_s, std::nullopt},
        {QString(120, u'x'), QString(97, u'x') + u"..."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stripMarkers(c.text), c.headline) << c.text.toStdString();
}

} // namespace
} // namespace quorvel
