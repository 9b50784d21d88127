/*
 * Turns one catalogue question into values QML can bind to, and passes a click back to the
 * wizard's answers. Nothing is cached: title, subtitle and options are worked out on each read
 * from the catalogue, the index and the wizard state. choose() writes only to that state, and the
 * refresh comes back through its answersChanged signal, which is relayed as changed().
 */
#include "QuestionStepState.h"

#include "FirstRunState.h"
#include "onboarding/OnboardingQuestionCatalog.h"

namespace quorvel {

using Catalog = QList<OnboardingQuestionCatalog::Question>;

QuestionStepState::QuestionStepState(QObject *parent) : QObject(parent) {}

QObject *QuestionStepState::firstRunStateObject() const
{
    return m_state.data();
}

void QuestionStepState::setFirstRunState(QObject *object)
{
    // The cast gives null for an object of another type as well as for null, so either one
    // detaches the page.
    auto *state = qobject_cast<FirstRunState *>(object);
    if (state == m_state)
        return;
    // The old link goes first; otherwise a replaced state that is still alive would keep
    // refreshing this page.
    disconnect(m_answersConnection);
    m_state = state;
    if (state)
        m_answersConnection = connect(state, &FirstRunState::answersChanged, this, &QuestionStepState::changed);
    Q_EMIT changed();
}

void QuestionStepState::setQuestionIndex(int index)
{
    if (index == m_questionIndex)
        return;
    // Stored without a range check, because hasQuestion() tests it at each use.
    m_questionIndex = index;
    Q_EMIT changed();
}

bool QuestionStepState::hasQuestion() const
{
    // With 5 questions, indexes 0 to 4 pass, while -1 and 5 give empty values and make choose() do
    // nothing.
    return m_questionIndex >= 0 && m_questionIndex < OnboardingQuestionCatalog::questions().size();
}

QString QuestionStepState::title() const
{
    return hasQuestion() ? OnboardingQuestionCatalog::questions().at(m_questionIndex).title : QString();
}

QString QuestionStepState::subtitle() const
{
    return hasQuestion() ? OnboardingQuestionCatalog::questions().at(m_questionIndex).subtitle.value_or(QString()) : QString();
}

QVariantList QuestionStepState::options() const
{
    if (!hasQuestion())
        return {};
    const OnboardingQuestionCatalog::Question &question = OnboardingQuestionCatalog::questions().at(m_questionIndex);
    // Without a wizard state the list is empty and no row is selected.
    const QStringList chosen = m_state ? m_state->answers().value(question.key) : QStringList();
    QVariantList rows;
    for (const OnboardingQuestionCatalog::Option &option : question.options)
        rows.append(QVariantMap{{QStringLiteral("icon"), option.icon},
                                {QStringLiteral("text"), option.text},
                                {QStringLiteral("subtitle"), option.subtitle.value_or(QString())},
                                {QStringLiteral("value"), option.value},
                                {QStringLiteral("selected"), chosen.contains(option.value)}});
    return rows;
}

void QuestionStepState::choose(int optionIndex)
{
    if (!m_state || !hasQuestion())
        return;
    const OnboardingQuestionCatalog::Question &question = OnboardingQuestionCatalog::questions().at(m_questionIndex);
    if (optionIndex < 0 || optionIndex >= question.options.size())
        return;
    m_state->answer(question, question.options.at(optionIndex));
}

} // namespace quorvel
