/*
 * Finds the first program of an ordered list that exists on this machine and starts it detached.
 * launch asks installed for the program on each call, so one installed while the app runs is found
 * without a restart. It tries that one program only, and both ways to fail are logged and answered
 * with false.
 */
#include "SoundSettingsLauncher.h"

#include "support/Logger.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace quorvel {

QList<SoundSettingsProgram> SoundSettingsLauncher::candidates()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol"), {}},
    };
}

// Only an absent list falls back to the candidates; a list given empty stays empty, and nothing is
// then found.
SoundSettingsLauncher::SoundSettingsLauncher(QStringList searchPaths, std::optional<QList<SoundSettingsProgram>> programs)
    : m_searchPaths(std::move(searchPaths))
    , m_programs(programs ? std::move(*programs) : candidates())
{
}

std::optional<SoundSettingsProgram> SoundSettingsLauncher::installed() const
{
    // Taken by copy, because the name is overwritten with the found path while the stored list
    // keeps the bare name for later lookups.
    for (SoundSettingsProgram candidate : m_programs) {
        const QString path = QStandardPaths::findExecutable(candidate.program, m_searchPaths);
        if (!path.isEmpty()) {
            candidate.program = path;
            return candidate;
        }
    }
    return std::nullopt;
}

bool SoundSettingsLauncher::launch() const
{
    const Logger log(QStringLiteral("SoundSettings"));
    const std::optional<SoundSettingsProgram> program = installed();
    if (!program) {
        log.warning(u"⚠️", u"No settings program is installed.");
        return false;
    }
    if (!QProcess::startDetached(program->program, program->arguments)) {
        log.warning(u"⚠️", QStringLiteral("Couldn't start %1.").arg(program->program));
        return false;
    }
    return true;
}

} // namespace quorvel
