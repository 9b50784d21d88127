#include "editing/SpokenSummaryLength.h"

#include "audio/AudioFileReader.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <cmath>

namespace quorvel {

double spokenSummaryLength(const QByteArray &mp3, const QUuid &entryId)
{
    // A folder of its own (0700) per measurement: two generations of one note never share a file,
    // and nobody else can read the audio. It goes away with this frame.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-summary-XXXXXX"));
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(upperText(entryId) + QStringLiteral("-summary.mp3"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(mp3) != mp3.size() || !file.commit())
        return 0;
    const std::optional<double> seconds = AudioFileReader::duration(path);
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return 0;
    return *seconds;
}

} // namespace quorvel
