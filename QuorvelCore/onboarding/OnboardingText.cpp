/*
 * Joins lists by locale and capitalises by whole user-perceived characters, so a letter with
 * combining marks or a surrogate pair is not split.
 */
#include "onboarding/OnboardingText.h"

#include "support/TextRules.h"

namespace quorvel::OnboardingText {

QString andList(const QStringList &items, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates).createSeparatedList(items);
    return locale.createSeparatedList(items);
}

QString upperCasedFirstCharacter(QStringView text)
{
    return upperCased(graphemePrefix(text, 1)) + graphemeDropPrefix(text, 1);
}

} // namespace quorvel::OnboardingText
