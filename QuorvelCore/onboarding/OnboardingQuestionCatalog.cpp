/*
 * Defines the fixed questions and the rules for storing their answers. Each question is a
 * function-local static, built on first use and handed out by reference, and questions() gathers
 * them in the order they are asked. Choices go into a map owned by the caller, under the
 * question's key, and isAnswered reads the same map.
 */
#include "onboarding/OnboardingQuestionCatalog.h"

namespace quorvel::OnboardingQuestionCatalog {

namespace {

// Shortens the tables below; an option without its own subtitle leaves it unset.
Option option(const char *icon, const char *text, const char *value, std::optional<QString> subtitle = std::nullopt)
{
    return Option{QString::fromUtf8(icon), QString::fromUtf8(text), QString::fromUtf8(value), std::move(subtitle)};
}

} // namespace

const Question &role()
{
    // Filled by position: key, kind, title, subtitle, options.
    static const Question question{
        QStringLiteral("role"), Question::Kind::single, QStringLiteral("What fills your days?"),
        QStringLiteral("Tuvo tunes its examples to your world"),
        {option("briefcase", "Building a business", "founder"),
         option("building.2", "Leading work & teams", "professional"),
         option("paintbrush.pointed", "Creating & making", "creative"),
         option("graduationcap", "Studying & learning", "student"),
         option("figure.2.and.child.holdinghands", "Running a busy family", "parent"),
         option("sparkles", "A bit of everything", "other")}};
    return question;
}

// The option values are read again by the value screen's reflection, which has a phrase for three
// of them and a sentence of its own for "no_system"; a value renamed here alone would lose its
// text there.
const Question &captureMethod()
{
    static const Question question{
        QStringLiteral("capture_method"), Question::Kind::single,
        QStringLiteral("How do you currently capture your thoughts?"), std::nullopt,
        {option("dodor", "I try to remember everything", "memory_only",
                QStringLiteral("Your dodor stores 2.5M GB but recalls only 1%")),
         option("square.stack.3d.up", "Scattered notes and apps", "scattered"),
         option("book.closed", "Paper notebooks", "paper"),
         option("questionmark.circle", "I don't have a system", "no_system")}};
    return question;
}

// The chosen values are later passed to MobileOnboardingQuiz::goalsOutcome, so they have to stay
// in step with it.
const Question &goal()
{
    static const Question question{
        QStringLiteral("goal"), Question::Kind::single, QStringLiteral("What would you do with a clearer mind?"),
        std::nullopt,
        {option("sparkles", "Be more creative and innovative", "creativity"),
         option("heart.circle", "Feel less anxious and overwhelmed", "reduce_anxiety"),
         option("checkmark.seal", "Never forget important things", "never_forget"),
         option("bolt", "Make better decisions faster", "better_decisions")}};
    return question;
}

const Question &referralSource()
{
    static const Question question{
        QStringLiteral("referral_source"), Question::Kind::single, QStringLiteral("Where did you hear about Tuvo?"),
        QStringLiteral("Helps us find more people like you"),
        {option("music.note", "TikTok", "tiktok"), option("camera", "Instagram", "instagram"),
         option("f.circle", "Facebook", "facebook"), option("arrow.down.app", "App Store", "app_store"),
         option("person.2", "A friend or colleague", "friend"),
         option("chevron.up.circle", "Product Hunt", "product_hunt"),
         option("magnifyingglass", "Google search", "google_search"),
         option("ellipsis.circle", "Somewhere else", "other")}};
    return question;
}

const QList<Question> &questions()
{
    // The list holds copies, so its elements equal the single questions but are not the same
    // objects.
    static const QList<Question> all{role(), captureMethod(), goal(), referralSource()};
    return all;
}

bool choose(QMap<QString, QStringList> &answers, const Question &question, const QString &value)
{
    switch (question.kind) {
    case Question::Kind::single:
        // Replaces an earlier choice, so the list holds one value.
        answers.insert(question.key, QStringList{value});
        return true;
    case Question::Kind::multi: {
        // Creates an empty list for a key not seen before; the reference changes the map in place.
        QStringList &chosen = answers[question.key];
        // Choosing a, b and then a again leaves {b}. Taking away the last value leaves the key
        // with an empty list, which isAnswered counts as unanswered.
        if (chosen.removeAll(value) > 0)
            return false;
        chosen.append(value);
        return true;
    }
    }
    return false;
}

// value() gives an empty list for an unknown key and does not add the key to the map.
bool isAnswered(const QMap<QString, QStringList> &answers, const QString &key)
{
    return !answers.value(key).isEmpty();
}

} // namespace quorvel::OnboardingQuestionCatalog
