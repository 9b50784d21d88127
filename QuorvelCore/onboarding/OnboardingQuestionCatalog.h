#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The fixed questions the first-run walk asks about the user, and how a choice lands in the answer map
// (question key → chosen option values, in the order they were chosen).
namespace OnboardingQuestionCatalog {

struct Option
{
    QString icon;
    QString text;
    QString value;
    std::optional<QString> subtitle;

    friend bool operator==(const Option &, const Option &) = default;
};

struct Question
{
    enum class Kind { single, multi };

    QString key;
    Kind kind = Kind::single;
    QString title;
    std::optional<QString> subtitle;
    QList<Option> options;

    friend bool operator==(const Question &, const Question &) = default;
};

const Question &role();
const Question &captureMethod();
const Question &goal();
const Question &referralSource();
// Role, capture method, goal, referral source.
const QList<Question> &questions();

// Records choosing `value` for `question`; keys the catalogue does not know are kept. Answers whether the
// choice is reported as "question_answered" (a multi option chosen again is removed and not reported).
bool choose(QMap<QString, QStringList> &answers, const Question &question, const QString &value);
// A question counts as answered when its list is not empty.
bool isAnswered(const QMap<QString, QStringList> &answers, const QString &key);

} // namespace OnboardingQuestionCatalog

} // namespace quorvel
