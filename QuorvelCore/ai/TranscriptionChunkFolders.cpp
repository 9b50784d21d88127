#include "ai/TranscriptionChunkFolders.h"

#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <unistd.h>

namespace quorvel::TranscriptionChunkFolders {

int removeLeftOvers(const QString &temporaryFolder)
{
    const QFileInfoList candidates =
        QDir(temporaryFolder).entryInfoList({namePrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    int removed = 0;
    for (const QFileInfo &folder : candidates) {
        // The temporary folder is shared: a link or another user's folder is not ours to clear.
        if (folder.isSymLink() || folder.ownerId() != uint(::getuid()))
            continue;
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    if (removed > 0)
        Logger(QStringLiteral("OpenAIService"))
            .info(u"🧹", QStringLiteral("Removed %1 chunk folder(s) left by an unfinished transcription").arg(removed));
    return removed;
}

} // namespace quorvel::TranscriptionChunkFolders
