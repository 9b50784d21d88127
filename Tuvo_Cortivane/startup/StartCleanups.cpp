#include "StartCleanups.h"

#include "DemoScratchFolders.h"
#include "GoogleRunEndpoint.h"
#include "NaturalSpeechEngine.h"
#include "ai/TranscriptionChunkFolders.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>

namespace quorvel::StartCleanups {

QList<StartCleanup> all()
{
    return {
        // A quit during a transcription leaves its chunks behind.
        {QStringLiteral("TranscriptionChunkFolders.removeLeftOvers"), [] { return QDir::tempPath(); },
         {TranscriptionChunkFolders::namePrefix}, &TranscriptionChunkFolders::removeLeftOvers, true},
        // A demonstration that was killed leaves its made-up files.
        {QStringLiteral("DemoScratchFolders.removeLeftOvers"), [] { return QDir::tempPath(); }, DemoScratchFolders::prefixes(),
         &DemoScratchFolders::removeLeftOvers, true},
        // A killed app leaves the natural voice's folders of the texts it read.
        {QStringLiteral("NaturalSpeechEngine.removeLeftovers"), [] { return NaturalSpeechEngine::appScratchRoot(); },
         {NaturalSpeechEngine::scratchPrefix}, &NaturalSpeechEngine::removeLeftovers, true},
        // A killed app leaves its Google runs' configurations, with their bearers. Before any run starts, on this
        // thread: a run made meanwhile would race the removal of the empty runs' folder.
        {QStringLiteral("ChildRuns.endLeftovers"), [] { return GoogleRunEndpoint::runsFolderPath(); },
         {GoogleRunEndpoint::runPrefix},
         [](const QString &place) { return GoogleRunEndpoint::removeLeftovers(place); }, false},
    };
}

void runFor(const QString &step)
{
    for (const StartCleanup &cleanup : all()) {
        if (cleanup.step != step)
            continue;
        if (cleanup.offThread)
            QThreadPool::globalInstance()->start([cleanup, place = cleanup.place()] { cleanup.remove(place); });
        else
            cleanup.remove(cleanup.place());
    }
}

} // namespace quorvel::StartCleanups
