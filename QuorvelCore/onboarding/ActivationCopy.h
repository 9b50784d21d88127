#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// The texts that invite a new user to a first real capture and a first question, chosen from the
// onboarding answers ("pain_points", "goal", "primary_use_case"; other keys are ignored). Pure.
namespace ActivationCopy {

// A benefit card: a symbol name, a title and one line.
struct Benefit
{
    QString icon;
    QString title;
    QString line;

    friend bool operator==(const Benefit &, const Benefit &) = default;
};

// Up to three distinct cards: those of the pain points, then of the goals, then the defaults.
QList<Benefit> benefits(const QMap<QString, QStringList> &answers);
QString question(const QMap<QString, QStringList> &answers);
QString captureLine(const QMap<QString, QStringList> &answers);
QString askLine(const QMap<QString, QStringList> &answers);

inline const QString promiseLine = QStringLiteral("What did you promise someone today? Say it, Tuvo keeps it.");

} // namespace ActivationCopy

} // namespace quorvel
