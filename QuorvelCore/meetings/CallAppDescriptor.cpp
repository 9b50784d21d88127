/*
 * Fills catalogue rows and supplies the one prefix test shared by bundle identifiers and Linux app
 * ids.
 */
#include "meetings/CallAppDescriptor.h"

#include <utility>

namespace quorvel {

// m_key is declared before m_matchPrefixes and so is initialised first; the fallback list copies a
// key that is already filled.
CallAppDescriptor::CallAppDescriptor(QString key, QString displayName, MeetingPlatform platform, bool isBrowser,
                                     QStringList matchPrefixes)
    : m_key(std::move(key))
    , m_displayName(std::move(displayName))
    , m_platform(platform)
    , m_isBrowser(isBrowser)
    , m_matchPrefixes(matchPrefixes.isEmpty() ? QStringList{m_key} : std::move(matchPrefixes))
{
}

bool identifierHasPrefix(QStringView identifier, QStringView prefix)
{
    if (identifier.isEmpty() || prefix.isEmpty() || !identifier.startsWith(prefix))
        return false;
    // Equal sizes are tested first, since at(prefix.size()) would be out of range there.
    return identifier.size() == prefix.size() || identifier.at(prefix.size()) == u'.';
}

} // namespace quorvel
