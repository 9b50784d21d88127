#pragma once

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

// Where the hosted backend is: its project address and public (anon) key. Nothing is built in:
// they come from TUVO_BACKEND_URL / TUVO_BACKEND_ANON_KEY or from the [backend] group of the
// config file (url=, anonKey=); the environment wins.
struct BackendSettings
{
    static constexpr auto urlVariable = "TUVO_BACKEND_URL";
    static constexpr auto anonKeyVariable = "TUVO_BACKEND_ANON_KEY";

    QUrl projectUrl;
    QString anonKey;
    QString configFilePath;
    // Set when a configured address is not a usable http(s) address.
    QString invalidUrlText;

    bool isComplete() const;
    // One sentence telling the user what is missing and where to put it; empty when complete.
    QString problemSentence() const;

    static BackendSettings load(const QProcessEnvironment &environment, const QString &configFilePath);
    static BackendSettings loadDefault();
    // $XDG_CONFIG_HOME/Quorvel/backend.conf
    static QString defaultConfigFilePath();
};

} // namespace quorvel
