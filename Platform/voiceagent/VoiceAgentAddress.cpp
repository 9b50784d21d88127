/*
 * Finds the configured address text and decides whether it may be used as a WebSocket address. The
 * two steps are separate: configuredText() only trims, and accepted() does all the checking.
 */
#include "voiceagent/VoiceAgentAddress.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QHostAddress>

namespace quorvel::VoiceAgentAddress {

QString configuredText(const QProcessEnvironment &environment, const QString &configFilePath)
{
    QString text = environment.value(QLatin1String(variable)).trimmed();
    // A variable that is unset or only blanks falls through to the file; any other text wins, even
    // if accepted() later refuses it.
    if (text.isEmpty() && QFileInfo::exists(configFilePath)) {
        QSettings file(configFilePath, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("backend"));
        text = file.value(QStringLiteral("voiceAgentUrl")).toString().trimmed();
    }
    return text;
}

std::optional<QUrl> accepted(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss"))
        return url;
    if (scheme != QLatin1String("ws"))
        return std::nullopt;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return url;
    // Only a literal address parses here. Another host name gives a null address without being
    // looked up, and is refused.
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback())
        return url;
    return std::nullopt;
}

QString defaultConfigFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvel/backend.conf");
}

} // namespace quorvel::VoiceAgentAddress
