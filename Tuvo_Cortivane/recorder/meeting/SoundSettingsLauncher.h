#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// A sound-settings program with its fixed arguments.
struct SoundSettingsProgram
{
    QString program;
    QStringList arguments;

    bool operator==(const SoundSettingsProgram &) const = default;
};

// Opens the desktop's sound settings: the first installed of GNOME's sound panel, KDE's audio page and
// pavucontrol, started directly (never through a shell) and left running on its own.
class SoundSettingsLauncher
{
public:
    // In order of preference, by program name.
    static QList<SoundSettingsProgram> candidates();

    // Looks the programs up in `searchPaths`; none given: in PATH. `programs` replaces the sound
    // candidates (another settings page).
    explicit SoundSettingsLauncher(QStringList searchPaths = {}, std::optional<QList<SoundSettingsProgram>> programs = {});

    // The first installed candidate with its program as an absolute path; none when nothing is installed.
    std::optional<SoundSettingsProgram> installed() const;
    bool isAvailable() const { return installed().has_value(); }
    // False when nothing is installed or the program could not be started.
    bool launch() const;
    static inline const QString notOpenedSentence =
        QStringLiteral("Couldn't open the system settings: no settings program could be started.");

private:
    QStringList m_searchPaths;
    QList<SoundSettingsProgram> m_programs;
};

} // namespace quorvel
