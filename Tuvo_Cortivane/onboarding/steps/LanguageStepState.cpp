/*
 * Backs the language picker with two parallel lists, labels to show and codes to store. Both start
 * with the automatic entry and then walk the same offered languages, so one index serves both.
 * currentIndex() turns the wizard's stored code into an index, and choose() turns an index back
 * into a code.
 */
#include "LanguageStepState.h"

#include "capture/RecordingLanguage.h"
#include "FirstRunState.h"
#include "OnboardingViewServices.h"

namespace quorvel {

namespace {

const QList<RecordingLanguage::Option> &offered(const OnboardingViewServices &services)
{
    // An empty list in the services means the standard options, not an empty picker.
    return services.languages.isEmpty() ? RecordingLanguage::options() : services.languages;
}

} // namespace

LanguageStepState::LanguageStepState(QObject *parent)
    : LanguageStepState(appOnboardingViews(), parent)
{
}

LanguageStepState::LanguageStepState(OnboardingViewServices &services, QObject *parent)
    : OneActionStepState(services, parent)
{
}

OneActionContent LanguageStepState::content() const
{
    return OneActionContent{
        .headline = QStringLiteral("What language do you dictate in?"),
        .sentence = QStringLiteral("Naming it makes short dictations more accurate."),
        .heroSymbol = QStringLiteral("globe"),
        .caption = QStringLiteral("Speak more than one? Add them in Settings, Recording."),
    };
}

QStringList LanguageStepState::entries() const
{
    QStringList labels{autoDetectLabel};
    for (const RecordingLanguage::Option &option : offered(services()))
        labels.append(option.label);
    return labels;
}

QStringList LanguageStepState::codes() const
{
    // Must keep the order of entries(): index 0 is auto-detect, index 1 the first offered
    // language.
    QStringList all{RecordingLanguage::autoDetectCode};
    for (const RecordingLanguage::Option &option : offered(services()))
        all.append(option.code);
    return all;
}

int LanguageStepState::currentIndex() const
{
    return firstRunState() ? int(codes().indexOf(firstRunState()->languageChoice)) : -1;
}

void LanguageStepState::choose(int index)
{
    const QStringList all = codes();
    // An index of -1, the value for no match, is ignored and leaves the stored choice alone.
    if (index < 0 || index >= all.size() || !firstRunState())
        return;
    firstRunState()->setProperty("languageChoice", all.at(index));
}

} // namespace quorvel
