/*
 * Chooses texts from fixed tables keyed by the values of the onboarding answers. benefits gathers
 * cards from two answers and fills up with defaults, question takes the first pain point that has
 * a question, and the two line functions look only at the first value of an answer. Each of the
 * four ends in a default, so missing or unknown answers still give a text.
 */
#include "onboarding/ActivationCopy.h"

using namespace Qt::StringLiterals;

namespace quorvel::ActivationCopy {

namespace {

// A card that several answers share has one definition, so its copies compare equal and benefits
// can drop the repeats.
const Benefit &tasksBenefit()
{
    static const Benefit benefit{u"checklist"_s, u"Tasks pulled out for you"_s,
                                 u"Promises and to-dos land on your list by themselves."_s};
    return benefit;
}

const Benefit &ideaBenefit()
{
    static const Benefit benefit{u"lightbulb"_s, u"Every idea, kept"_s, u"Say it once. Tuvo writes it down and keeps it."_s};
    return benefit;
}

const Benefit &calmBenefit()
{
    static const Benefit benefit{u"leaf"_s, u"A calmer head"_s, u"Empty your mind into Tuvo and stop holding it all."_s};
    return benefit;
}

const Benefit &askBenefit()
{
    static const Benefit benefit{u"bubble.left.and.text.bubble.right"_s, u"Ask your notes anything"_s,
                                 u"Find what you said weeks ago in seconds."_s};
    return benefit;
}

// Values of "pain_points" and "goal" share this table, so a value found in both answers stands for
// the same card. Different values may also lead to one card, as "future_worries" and
// "reduce_anxiety" do.
const QMap<QString, Benefit> &benefitTable()
{
    static const QMap<QString, Benefit> table{
        {u"forgetting_tasks"_s, tasksBenefit()},
        {u"unacted_ideas"_s, ideaBenefit()},
        {u"future_worries"_s, calmBenefit()},
        {u"need_to_remember"_s, askBenefit()},
        {u"creativity"_s, ideaBenefit()},
        {u"reduce_anxiety"_s, calmBenefit()},
        {u"never_forget"_s, askBenefit()},
        {u"better_decisions"_s, Benefit{u"arrow.forward.circle"_s, u"Know what's next"_s,
                                        u"Tuvo turns rambling into a clear next step."_s}},
    };
    return table;
}

const QMap<QString, QString> &questionTable()
{
    static const QMap<QString, QString> table{
        {u"forgetting_tasks"_s, u"What's one thing you need to get done this week?"_s},
        {u"unacted_ideas"_s, u"What's one idea you don't want to lose?"_s},
        {u"future_worries"_s, u"What's been on your mind lately?"_s},
        {u"need_to_remember"_s, u"What do you need to remember this week?"_s},
    };
    return table;
}

QString firstValue(const QMap<QString, QStringList> &answers, const QString &key)
{
    // A missing key gives an empty list and so an empty text, which none of the line tables has as
    // a key; the caller then moves on to its next choice.
    const QStringList values = answers.value(key);
    return values.isEmpty() ? QString() : values.first();
}

} // namespace

QList<Benefit> benefits(const QMap<QString, QStringList> &answers)
{
    QList<Benefit> candidates;
    // The joined list puts pain points ahead of goals and keeps the user's order within each;
    // values without a card are passed over.
    for (const QString &value : answers.value(u"pain_points"_s) + answers.value(u"goal"_s)) {
        const auto found = benefitTable().constFind(value);
        if (found != benefitTable().cend())
            candidates.append(*found);
    }
    // The defaults are three different cards, so three can be chosen even with no answers at all.
    // With the pain point "forgetting_tasks" and the goal "reduce_anxiety" the candidates are
    // tasks, calm, idea, tasks, ask, and the result is tasks, calm, idea.
    candidates << ideaBenefit() << tasksBenefit() << askBenefit();

    QList<Benefit> chosen;
    for (const Benefit &benefit : candidates) {
        if (chosen.size() == 3)
            break;
        // Equality compares symbol, title and line, so two cards that differ in just one of them
        // would both be shown.
        if (!chosen.contains(benefit))
            chosen.append(benefit);
    }
    return chosen;
}

QString question(const QMap<QString, QStringList> &answers)
{
    // The order of the answers decides, not that of the table, and a pain point without a question
    // doesn't stop the search.
    for (const QString &value : answers.value(u"pain_points"_s)) {
        const auto found = questionTable().constFind(value);
        if (found != questionTable().cend())
            return *found;
    }
    return u"What's on your mind right now?"_s;
}

QString captureLine(const QMap<QString, QStringList> &answers)
{
    static const QMap<QString, QString> byUseCase{
        {u"meetings"_s, u"Before your next meeting, capture the one thing you want to remember."_s},
        {u"projects"_s, u"What's the next step on your project? Capture it in Tuvo."_s},
        {u"journaling"_s, u"Take a moment to put today's thoughts into words."_s},
        {u"saved_content"_s, u"Save one useful link with why it matters to you."_s},
        {u"ideas"_s, u"One idea worth keeping? Capture it before it slips away."_s},
    };
    static const QMap<QString, QString> byGoal{
        {u"creativity"_s, u"A quick idea dump: 30 seconds, then get on with your day."_s},
        {u"reduce_anxiety"_s, u"A quick dodor dump: 30 seconds to clear your head."_s},
    };
    // The use case goes before the goal: "journaling" with the goal "creativity" gives the
    // journaling line. Only the first use case counts, even if it has no line and a later one
    // does.
    if (const auto line = byUseCase.constFind(firstValue(answers, u"primary_use_case"_s)); line != byUseCase.cend())
        return *line;
    // Reached when the use case has no line. A goal missing from this small table, such as
    // "better_decisions", goes on to the default.
    if (const auto line = byGoal.constFind(firstValue(answers, u"goal"_s)); line != byGoal.cend())
        return *line;
    return u"A quick dodor dump: 30 seconds."_s;
}

QString askLine(const QMap<QString, QStringList> &answers)
{
    static const QMap<QString, QString> byUseCase{
        {u"meetings"_s, u"What did you agree to in your last meeting? Ask your notes."_s},
        {u"projects"_s, u"Pick up where you left off. Ask Tuvo about your project's next step."_s},
        {u"journaling"_s, u"Return to a thought you captured. What stands out today?"_s},
        {u"saved_content"_s, u"Find that useful thing you saved. Ask your dodor about it."_s},
    };
    // The goal isn't consulted here, and "ideas", which has no row in this table, gets the default
    // line about finding an idea.
    return byUseCase.value(firstValue(answers, u"primary_use_case"_s),
                           u"What was that idea? Ask your dodor to find it again."_s);
}

} // namespace quorvel::ActivationCopy
