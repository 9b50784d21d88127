#pragma once

#include "meetings/MeetingPlatform.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// One call program or browser that call detection knows. `key` is the program's main bundle identifier;
// settings, the policy, the prompt and analytics all name the program by it.
class CallAppDescriptor
{
public:
    CallAppDescriptor(QString key, QString displayName, MeetingPlatform platform, bool isBrowser,
                      QStringList matchPrefixes = {});

    const QString &key() const { return m_key; }
    const QString &displayName() const { return m_displayName; }
    MeetingPlatform platform() const { return m_platform; }
    bool isBrowser() const { return m_isBrowser; }
    const QStringList &matchPrefixes() const { return m_matchPrefixes; }

    bool operator==(const CallAppDescriptor &) const = default;

private:
    QString m_key;
    QString m_displayName;
    MeetingPlatform m_platform;
    bool m_isBrowser;
    QStringList m_matchPrefixes;
};

// True when `identifier` is `prefix` itself or continues it after a full stop ("a.b" covers "a.b.c",
// not "a.bc").
bool identifierHasPrefix(QStringView identifier, QStringView prefix);

} // namespace quorvel
