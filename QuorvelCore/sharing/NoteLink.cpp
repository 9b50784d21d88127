/*
 * Checks a URL against the two accepted link shapes and extracts the id. noteId first rejects what
 * neither shape allows, then compares scheme, host and path segments, and leaves the UUID check to
 * parseUuidText.
 */
#include "sharing/NoteLink.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QStringList>

namespace quorvel {

namespace NoteLink {

QString webHost()
{
    return lowerCased(QStringLiteral(TUVO_NOTE_LINK_HOST));
}

std::optional<QUuid> noteId(const QUrl &url)
{
    if (!url.isValid() || url.port() != -1 || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = lowerCased(url.scheme());
    const QString host = lowerCased(url.host());
    if (scheme.isEmpty() || host.isEmpty())
        return std::nullopt;

    QString path = url.path(QUrl::FullyDecoded);
    // One trailing slash is tolerated; a second one leaves an empty segment that breaks the counts
    // below.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QStringList pieces = splitKeepingEmpty(path, u"/");
    // An absolute path starts with "/", so "/open/note/X" splits into "", "open", "note" and "X";
    // dropping the empty piece leaves three.
    if (pieces.isEmpty() || !pieces.first().isEmpty())
        return std::nullopt;
    pieces.removeFirst();

    QString id;
    if (scheme == QStringLiteral("https") && host == webHost()) {
        if (pieces.size() != 3 || pieces[0] != QStringLiteral("open") || pieces[1] != QStringLiteral("note"))
            return std::nullopt;
        id = pieces[2];
    } else if (scheme == QStringLiteral("quorvel") && host == QStringLiteral("open")) {
        // Here "open" is the host, so the path holds only two segments.
        if (pieces.size() != 2 || pieces[0] != QStringLiteral("note"))
            return std::nullopt;
        id = pieces[1];
    } else {
        return std::nullopt;
    }
    return parseUuidText(id);
}

} // namespace NoteLink

} // namespace quorvel
