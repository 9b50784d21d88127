#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::OnboardingText {

// The items as the locale writes an "and" list ("a, b, and c"; "a, b und c"). The C locale writes no
// word at all ("a, b"), so it reads as US English: the onboarding sentences around the list are English.
QString andList(const QStringList &items, const QLocale &locale);

// The text with its first user-perceived character upper-cased; the rest stays as it is.
QString upperCasedFirstCharacter(QStringView text);

} // namespace quorvel::OnboardingText
