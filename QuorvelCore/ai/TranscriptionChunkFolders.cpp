/*
 * Clears chunk folders by their name prefix, leaves it to OwnerLock to find the unheld ones, and
 * logs the count only if at least one was removed.
 */
#include "ai/TranscriptionChunkFolders.h"

#include "support/Logger.h"
#include "support/OwnerLock.h"

namespace quorvel::TranscriptionChunkFolders {

int removeLeftOvers(const QString &temporaryFolder)
{
    const int removed = OwnerLock::removeUnheldFolders(temporaryFolder, {namePrefix});
    if (removed > 0)
        Logger(QStringLiteral("OpenAIService"))
            .info(u"🧹", QStringLiteral("Removed %1 chunk folder(s) left by an unfinished transcription").arg(removed));
    return removed;
}

} // namespace quorvel::TranscriptionChunkFolders
