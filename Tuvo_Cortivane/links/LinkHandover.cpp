#include "LinkHandover.h"

#include "SingleInstance.h"

#include "capture/LaunchKind.h"

#include <QtCore/QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<QString> launchLink(const QStringList &arguments)
{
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
    if (message.size() > SingleInstance::maxMessageBytes) {
        std::fputs("Tuvo Cortivane: the link is too long to open.\n", stderr);
        return 1;
    }
    if (SingleInstance::forward(instance.socketPath(), message, SingleInstance::handOverTimeout(instance.lockAgeMs())))
        return 0;
    std::fputs("Tuvo Cortivane is already running but did not answer. Try again in a moment.\n", stderr);
    return 1;
}

} // namespace quorvel
