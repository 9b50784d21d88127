/*
 * Lets a newly started process pass a link, a plain activation or a named action to the copy
 * already running. Both hand-over functions return an exit code when this process is done, and
 * none when it should go on starting. The code is 0 once the message is delivered, 1 when it could
 * not be, and 2 for an action name that parse() does not accept.
 */
#include "LinkHandover.h"

#include "SingleInstance.h"

#include "LaunchKind.h"
#include "ShortcutActions.h"

#include <QtCore/QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<QString> launchLink(const QStringList &arguments)
{
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(u'-'))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative() && argument.contains(u':'))
            return argument;
    }
    return std::nullopt;
}

std::optional<int> handOverToRunningCopy(SingleInstance &instance, const QStringList &arguments)
{
    if (!isNormalLaunch(arguments) || !instance.anotherCopyRunning())
        return std::nullopt;
    const std::optional<QString> link = launchLink(arguments);
    const QByteArray message = link ? link->toUtf8() : QByteArray(SingleInstance::activateMessage);
    // The limit counts UTF-8 bytes, not characters, so "é" takes two.
    if (message.size() > SingleInstance::maxMessageBytes) {
        std::fputs("Tuvo Cortivane: the link is too long to open.\n", stderr);
        return 1;
    }
    if (SingleInstance::forward(instance.socketPath(), message, SingleInstance::handOverTimeout(instance.lockAgeMs())))
        return 0;
    std::fputs("Tuvo Cortivane is already running but did not answer. Try again in a moment.\n", stderr);
    return 1;
}

std::optional<int> handOverAction(const QString &folder, const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QString::fromUtf16(ShortcutActions::launchSwitch));
    // Covers both -1, when the switch is absent, and 0, the program's own name.
    if (at < 1)
        return std::nullopt;
    // value() gives an empty string when the switch is the last argument, which selects the first
    // of the two messages below.
    const QString name = arguments.value(at + 1);
    const std::optional<GlobalShortcutName> shortcut = ShortcutActions::parse(name);
    if (!shortcut) {
        const QString text = (name.isEmpty() ? u"Tuvo Cortivane: --action needs the name of an action."_s
                                             : u"Tuvo Cortivane: there is no action \u201c"_s + name + u"\u201d."_s)
                             + u"\nActions: "_s + ShortcutActions::nameList() + u"\n"_s;
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    SingleInstance instance(folder, false);
    if (!instance.anotherCopyRunning()) {
        std::fputs("Tuvo Cortivane is not running. Start it, then run this command again.\n", stderr);
        return 1;
    }
    if (SingleInstance::forward(instance.socketPath(), ShortcutActions::message(*shortcut),
                                SingleInstance::handOverTimeout(instance.lockAgeMs())))
        return 0;
    std::fputs("Tuvo Cortivane is running but did not answer. Try again in a moment.\n", stderr);
    return 1;
}

} // namespace quorvel
