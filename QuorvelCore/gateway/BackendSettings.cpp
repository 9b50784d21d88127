/*
 * Collects the backend address, its public key and the public link prefix from environment
 * variables, with an INI file filling in those left blank. load() trims the values, checks the two
 * addresses and keeps the text of a refused one, so that problemSentence() and publicLinkProblem()
 * can tell a wrong value from a missing one. The link prefix has no part in isComplete(): without
 * it, only the read links are lacking.
 */
#include "BackendSettings.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

namespace quorvel {

namespace {

QUrl parseBackendUrl(const QString &text)
{
    // Needs an http or https scheme, a host and no user name or password. An empty QUrl means
    // refused, which load() tests for.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http") || !url.userInfo().isEmpty())
        return {};
    return url;
}

// Only a secure address of the reading site whose path ends in "/share/": the token is appended as is.
QString parsePublicLinkPrefix(const QString &text)
{
    // With a query or fragment present, an appended token would land in that part instead of the
    // path. The text is returned as given, not as QUrl would write it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment() || !url.path().endsWith(u"/share/"))
        return {};
    return text;
}

} // namespace

bool BackendSettings::isComplete() const
{
    return projectUrl.isValid() && !projectUrl.isEmpty() && !anonKey.isEmpty();
}

QString BackendSettings::problemSentence() const
{
    if (isComplete())
        return {};
    // Comes first because a refused address also leaves projectUrl empty and would otherwise be
    // reported as missing. A missing key is then not mentioned until the address is accepted.
    if (!invalidUrlText.isEmpty()) {
        return QStringLiteral("The backend address “%1” is not a valid http or https address. Fix %2 or the url entry in %3.")
            .arg(invalidUrlText, QLatin1String(urlVariable), configFilePath);
    }
    QStringList missing;
    if (projectUrl.isEmpty())
        missing << QStringLiteral("the backend address (%1)").arg(QLatin1String(urlVariable));
    if (anonKey.isEmpty())
        missing << QStringLiteral("the backend's public key (%1)").arg(QLatin1String(anonKeyVariable));
    // With both values missing this reads "are missing" and "variables"; with one, "is missing"
    // and "variable". Passing all the texts in one arg() call keeps a "%1" inside the path from
    // being replaced.
    return QStringLiteral("No backend is configured: %1 %2 missing. Set the environment %3 or write url= and anonKey= under [backend] in %4.")
        .arg(missing.join(QStringLiteral(" and ")),
             missing.size() > 1 ? QStringLiteral("are") : QStringLiteral("is"),
             missing.size() > 1 ? QStringLiteral("variables") : QStringLiteral("variable"),
             configFilePath);
}

QString BackendSettings::publicLinkProblem() const
{
    // An empty result means a usable prefix is set.
    if (!publicLinkPrefix.isEmpty())
        return {};
    if (!invalidPublicLinkPrefixText.isEmpty()) {
        return QStringLiteral("The public link prefix “%1” is not an https address ending in /share/. Fix %2 or the publicLinkPrefix entry in %3.")
            .arg(invalidPublicLinkPrefixText, QLatin1String(publicLinkPrefixVariable), configFilePath);
    }
    return QStringLiteral("No public link prefix is configured, so shared notes show no read link. Set the environment variable %1 or write publicLinkPrefix= under [backend] in %2.")
        .arg(QLatin1String(publicLinkPrefixVariable), configFilePath);
}

BackendSettings BackendSettings::load(const QProcessEnvironment &environment, const QString &configFilePath)
{
    BackendSettings settings;
    settings.configFilePath = configFilePath;

    QString urlText = environment.value(QLatin1String(urlVariable)).trimmed();
    QString key = environment.value(QLatin1String(anonKeyVariable)).trimmed();
    QString prefixText = environment.value(QLatin1String(publicLinkPrefixVariable)).trimmed();
    // The file is opened only when a value is still blank. Each value is filled in separately, so
    // the environment wins one by one: an address from there can be joined with a key from the
    // file.
    if ((urlText.isEmpty() || key.isEmpty() || prefixText.isEmpty()) && QFileInfo::exists(configFilePath)) {
        QSettings file(configFilePath, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("backend"));
        if (urlText.isEmpty())
            urlText = file.value(QStringLiteral("url")).toString().trimmed();
        if (key.isEmpty())
            key = file.value(QStringLiteral("anonKey")).toString().trimmed();
        if (prefixText.isEmpty())
            prefixText = file.value(QStringLiteral("publicLinkPrefix")).toString().trimmed();
    }

    if (!urlText.isEmpty()) {
        settings.projectUrl = parseBackendUrl(urlText);
        if (settings.projectUrl.isEmpty()) {
            // Shown back to the user, so a password typed into the address stays out of it.
            const QUrl raw(urlText);
            settings.invalidUrlText = raw.isValid() ? raw.toDisplayString(QUrl::RemoveUserInfo) : urlText;
        }
    }
    // The key gets no format check; isComplete() only asks that it is not empty.
    settings.anonKey = key;
    // A blank prefix leaves both prefix fields empty, which publicLinkProblem() reports as not
    // configured, while a refused one leaves its text to be quoted.
    if (!prefixText.isEmpty()) {
        settings.publicLinkPrefix = parsePublicLinkPrefix(prefixText);
        if (settings.publicLinkPrefix.isEmpty()) {
            const QUrl raw(prefixText);
            settings.invalidPublicLinkPrefixText = raw.isValid() ? raw.toDisplayString(QUrl::RemoveUserInfo) : prefixText;
        }
    }
    return settings;
}

BackendSettings BackendSettings::loadDefault()
{
    // Nothing is cached: each call reads the process environment again, and the file when needed.
    return load(QProcessEnvironment::systemEnvironment(), defaultConfigFilePath());
}

QString BackendSettings::defaultConfigFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvel/backend.conf");
}

} // namespace quorvel
