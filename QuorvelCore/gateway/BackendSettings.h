#pragma once

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

// Where the hosted backend is: its project address and public (anon) key. Nothing is built in:
// they come from TUVO_BACKEND_URL / TUVO_BACKEND_ANON_KEY or from the [backend] group of the
// config file (url=, anonKey=); the environment wins. The public reading site's link prefix comes the
// same way (TUVO_PUBLIC_LINK_PREFIX or publicLinkPrefix=); without it notes show no read link.
struct BackendSettings
{
    static constexpr auto urlVariable = "TUVO_BACKEND_URL";
    static constexpr auto anonKeyVariable = "TUVO_BACKEND_ANON_KEY";
    static constexpr auto publicLinkPrefixVariable = "TUVO_PUBLIC_LINK_PREFIX";

    QUrl projectUrl;
    QString anonKey;
    QString configFilePath;
    // Set when a configured address is not a usable http(s) address.
    QString invalidUrlText;
    // An https address whose path ends in "/share/"; a note's read link is this followed by its token.
    // Empty when not configured or not usable.
    QString publicLinkPrefix;
    // Set when a configured prefix is not usable.
    QString invalidPublicLinkPrefixText;

    bool isComplete() const;
    // One sentence telling the user what is missing and where to put it; empty when complete.
    QString problemSentence() const;
    // Why notes cannot show their read links; empty when the prefix is usable.
    QString publicLinkProblem() const;

    static BackendSettings load(const QProcessEnvironment &environment, const QString &configFilePath);
    static BackendSettings loadDefault();
    // $XDG_CONFIG_HOME/Quorvel/backend.conf
    static QString defaultConfigFilePath();
};

} // namespace quorvel
