/*
 * Turns the backend settings into a project address and key, builds the process-wide client from
 * them and makes a log form of URLs. The shared client reads the shared configuration, so the
 * first use of either one loads the settings and can throw SupabaseConfigError.
 */
#include "gateway/SupabaseConfig.h"

#include "gateway/CachedAuthLocalStorage.h"
#include "gateway/SupabaseError.h"

#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "gateway/BackendSettings.h"
#include "preferences/SettingsPreferences.h"
#include "secrets/KeychainSecretStore.h"
#include "support/Clock.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

namespace quorvel {

QString SupabaseConfig::aiProxyURL() const
{
    return projectURL.toString() + QStringLiteral("/functions/v1/ai-proxy");
}

SupabaseConfig SupabaseConfig::fromSettings(const BackendSettings &settings)
{
    if (!settings.isComplete())
        throw SupabaseConfigError(settings.problemSentence());
    return SupabaseConfig{settings.projectUrl, settings.anonKey};
}

const SupabaseConfig &SupabaseConfig::shared()
{
    // If loading throws, the static stays uninitialised and the next call loads the settings
    // again.
    static const SupabaseConfig config = fromSettings(BackendSettings::loadDefault());
    return config;
}

BackendClient &SupabaseConfig::sharedClient()
{
    // Built once and kept for the life of the process, like the stores under it.
    static BackendClient *client = [] {
        // Each layer holds on to the one before it, so the order is fixed: secret store, session
        // store, cache, then the client. None of them is deleted, because the client uses them
        // until the process ends.
        auto *secrets = new KeychainSecretStore(QStringLiteral("Quorvel"));
        auto *keyring = new SecretSessionStore(*secrets);
        auto *cached = new CachedAuthLocalStorage(*keyring);
        const SupabaseConfig &config = shared();
        // Beside the settings: a sign-out holds at the next start whatever the keyring did with it.
        const QString settingsFolder = QFileInfo(SettingsPreferences::filePathForStore(QStringLiteral("preferences"))).absolutePath();
        return new BackendClient(config.projectURL, config.anonKey, *cached, Clock::system(),
                                 BackendClientOptions{.signOutRecordPath = settingsFolder + QStringLiteral("/ended-sign-ins")});
    }();
    return *client;
}

QString SupabaseConfig::redactForLog(const QUrl &url)
{
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("?") : url.scheme();
    if (!url.isValid())
        return scheme + QStringLiteral("://<unparseable>");
    // The text is put together from chosen parts, so a user name, a password or a port in the
    // address does not reach the log.
    QString text = scheme + QStringLiteral("://") + url.host() + url.path(QUrl::FullyEncoded);
    if (url.hasQuery()) {
        const QUrlQuery query(url);
        QStringList items;
        // The query a=1&b=2 keeps the names a and b and loses both values.
        for (const auto &item : query.queryItems(QUrl::FullyEncoded))
            items.append(item.first + QStringLiteral("=<redacted>"));
        if (!items.isEmpty())
            text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    if (url.hasFragment())
        text += QStringLiteral("#<redacted>");
    return text;
}

} // namespace quorvel
