#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One canonical key per language for a note's translations ("Spanish", " ES " and "es" are all "es").
namespace TranslationKey {

// Lower-cased language name to canonical key.
const QMap<QString, QString> &aliases();
// Canonical key to display label.
const QMap<QString, QString> &labels();

// Trimmed, lower-cased and mapped through the aliases; an unknown name stays its trimmed lower-case form.
QString canonicalKey(QStringView languageName);
// The label of the canonical key, else the trimmed text with its first character upper-cased.
QString displayName(QStringView keyOrName);
// The exact canonical key first, then the first variant key in code-point order.
std::optional<QString> lookup(const QMap<QString, QString> &translations, QStringView languageName);
// Replaces every variant key of the language with its canonical key.
QMap<QString, QString> store(QMap<QString, QString> translations, QStringView languageName, const QString &text);

} // namespace TranslationKey

std::optional<QString> translation(const JournalEntry &entry, QStringView languageName);
void setTranslation(JournalEntry &entry, const QString &text, QStringView languageName);

} // namespace quorvel
