#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The fixed list of languages a user can name as the one they record in.
namespace RecordingLanguage {

struct Option
{
    QString label; // English name
    QString code;  // ISO 639-1
    friend bool operator==(const Option &a, const Option &b) { return a.code == b.code; }
};

// Automatic language detection; not one of the options.
inline const QString autoDetectCode = QStringLiteral("auto");

const QList<Option> &options();
std::optional<QString> label(const QString &code);
// "None", "English", "English and Russian", "German, French and Spanish".
QString displayList(const QStringList &codes);

// The code of the first preferred language when it is one of the options. The overload without
// arguments reads the desktop's preferred languages.
std::optional<QString> deviceDefaultCode(const QStringList &preferredLanguages);
std::optional<QString> deviceDefaultCode();
QList<Option> optionsPreferringDevice(const QStringList &preferredLanguages);
QList<Option> optionsPreferringDevice();

// A language's own name for itself with its first character in upper case ("Español").
std::optional<QString> endonym(const QString &code);

} // namespace RecordingLanguage

// Warn-and-stop rule of the maximum meeting length.
namespace RecordingLengthLimit {

enum class Action { none, warn, stop };

inline constexpr double warningLeadSeconds = 120.0;

Action action(double elapsed, std::optional<double> limit);

} // namespace RecordingLengthLimit

} // namespace quorvel
