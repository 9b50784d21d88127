/*
 * Turns a launch argument into a note-page demonstration mode and back. One table serves both
 * directions, so a name that is written can also be parsed. The process-wide mode comes from the
 * same parser, run once over the application's arguments.
 */
#include "EntryPageDemo.h"
#include "ProbeFrame.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <utility>

namespace quorvel::EntryPageDemo {
namespace {

constexpr std::array<std::pair<Mode, const char16_t *>, 8> modeNames{{
    {Mode::todos, u"todos"},
    {Mode::title, u"title"},
    {Mode::focus, u"focus"},
    {Mode::extras, u"extras"},
    {Mode::failed, u"failed"},
    {Mode::actions, u"actions"},
    {Mode::handoff, u"handoff"},
    {Mode::project, u"project"},
}};

} // namespace

QString toString(Mode mode)
{
    // A linear search; a mode missing from the table gives a null string.
    for (const auto &[candidate, name] : modeNames)
        if (candidate == mode)
            return QString::fromUtf16(name);
    return {};
}

std::optional<Mode> parseMode(const QString &text)
{
    for (const auto &[mode, name] : modeNames)
        if (text == QStringView(name))
            return mode;
    return std::nullopt;
}

std::optional<Mode> modeIn(const QStringList &arguments)
{
    const std::optional<QString> mode = launchValue(arguments, QStringLiteral("--demo-entry-page"));
    return mode ? parseMode(*mode) : std::nullopt;
}

const std::optional<Mode> &requestedMode()
{
    // The application object must exist before the first call, since the answer, even none, is
    // kept.
    static const std::optional<Mode> mode = modeIn(QCoreApplication::arguments());
    return mode;
}

bool hasScript(Mode mode)
{
    // Kept apart from the name table: a mode added to the enum answers false until it is named
    // here.
    return mode == Mode::todos || mode == Mode::title || mode == Mode::failed || mode == Mode::focus || mode == Mode::project || mode == Mode::actions
           || mode == Mode::extras || mode == Mode::handoff;
}

} // namespace quorvel::EntryPageDemo
