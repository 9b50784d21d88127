/*
 * Keeps the texts of the four quadrants in one table and uses it in both directions. A quadrant
 * picks its row by number, while a text is searched for in one chosen column. The application form
 * and the backend form are separate columns with no text in common, so neither parser accepts the
 * other's values. Colours are chosen by switches instead of the table.
 */
#include "notes/EisenhowerQuadrant.h"

#include <array>

namespace quorvel {

namespace {

struct QuadrantTexts
{
    // This text and the next are parsed back into quadrants, so changing either stops values
    // already written from being recognised.
    const char16_t *raw;
    const char16_t *db;
    const char16_t *action;
    const char16_t *title;
    const char16_t *symbol;
    const char16_t *explanation;
};

// Row order must match the enum, because textsOf uses the enum value as the index: q3 has value 2
// and so reads the "delegate" row.
constexpr std::array<QuadrantTexts, 4> kQuadrants{{
    {u"q1", u"do_first", u"DO", u"Urgent & Important", u"exclamationmark.triangle.fill",
     u"Crisis mode items that need immediate attention. These are your top priorities."},
    {u"q2", u"schedule", u"SCHEDULE", u"Important, Not Urgent", u"calendar",
     u"Long-term growth activities. Schedule dedicated time for these to prevent them becoming urgent."},
    {u"q3", u"delegate", u"DELEGATE", u"Urgent, Not Important", u"person.2.fill",
     u"Interruptions and busy work. These seem urgent but don't align with your goals."},
    {u"q4", u"eliminate", u"ELIMINATE", u"Neither Urgent nor Important", u"trash",
     u"Time wasters and distractions. Minimize or eliminate these activities."},
}};

const QuadrantTexts &textsOf(EisenhowerQuadrant quadrant)
{
    return kQuadrants[static_cast<std::size_t>(quadrant)];
}

// The member pointer selects the column to search, and the row number found becomes the quadrant.
// "schedule" searched in the db column matches row 1 and gives q2; searched in the raw column it
// gives nothing.
template<typename Field>
std::optional<EisenhowerQuadrant> quadrantWhere(QStringView text, Field field)
{
    for (std::size_t i = 0; i < kQuadrants.size(); ++i) {
        if (text == QStringView(kQuadrants[i].*field))
            return static_cast<EisenhowerQuadrant>(i);
    }
    return std::nullopt;
}

} // namespace

QString toString(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).raw);
}

std::optional<EisenhowerQuadrant> parseEisenhowerQuadrant(QStringView text)
{
    return quadrantWhere(text, &QuadrantTexts::raw);
}

QString dbValue(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).db);
}

std::optional<EisenhowerQuadrant> quadrantFromDbValue(QStringView text)
{
    return quadrantWhere(text, &QuadrantTexts::db);
}

QList<EisenhowerQuadrant> allEisenhowerQuadrants()
{
    return {EisenhowerQuadrant::q1, EisenhowerQuadrant::q2, EisenhowerQuadrant::q3, EisenhowerQuadrant::q4};
}

QString actionLabel(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).action);
}

QString title(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).title);
}

QString explanation(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).explanation);
}

QString symbolName(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(textsOf(quadrant).symbol);
}

Color color(EisenhowerQuadrant quadrant)
{
    // There is no default case, so compilers can warn about an enumerator left out. The return
    // after the switch is reached only by a value outside the four.
    switch (quadrant) {
    case EisenhowerQuadrant::q1: return Color::brandPink();
    case EisenhowerQuadrant::q2: return Color::brandPink().withOpacity(0.6);
    case EisenhowerQuadrant::q3: return Color::systemGray();
    case EisenhowerQuadrant::q4: return Color::systemGray().withOpacity(0.5);
    }
    return Color::systemGray();
}

// Uses the same base colour as color() for each quadrant at a lower opacity: q2 has 0.6 there and
// 0.05 here.
Color backgroundColor(EisenhowerQuadrant quadrant)
{
    switch (quadrant) {
    case EisenhowerQuadrant::q1: return Color::brandPink().withOpacity(0.08);
    case EisenhowerQuadrant::q2: return Color::brandPink().withOpacity(0.05);
    case EisenhowerQuadrant::q3: return Color::systemGray().withOpacity(0.15);
    case EisenhowerQuadrant::q4: return Color::systemGray().withOpacity(0.08);
    }
    return Color::systemGray();
}

} // namespace quorvel
