#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

class BackendClient;
struct BackendSettings;

// Where the hosted backend is and its public key, read from the backend settings. Never log anonKey.
struct SupabaseConfig
{
    QUrl projectURL;
    QString anonKey;

    // The project address's text followed by "/functions/v1/ai-proxy" (appended as text).
    QString aiProxyURL() const;

    // Throws SupabaseConfigError when the settings are incomplete or the address is not usable.
    static SupabaseConfig fromSettings(const BackendSettings &settings);
    // The process-wide configuration from BackendSettings::loadDefault(), read once.
    static const SupabaseConfig &shared();
    // The one client of the process: PKCE, token auto-refresh, session cached in front of the keyring.
    static BackendClient &sharedClient();

    // A log-safe form of a URL: scheme, host and path; every query value and the fragment redacted.
    static QString redactForLog(const QUrl &url);
};

} // namespace quorvel
