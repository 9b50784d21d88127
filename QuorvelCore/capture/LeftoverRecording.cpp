/*
 * Recognises recorder files purely by prefix, extension and the number after the last underscore.
 * classify() first notes which meetings still have a ".caf", then collects matching files from
 * both listings and sorts them by the time recordedAt() reads from the name.
 * partialRewriteTarget() uses the same prefixes and recordedAt() to check the name inside a
 * ".part" file.
 */
#include "capture/LeftoverRecording.h"

#include <QtCore/QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel::LeftoverRecordingScan {

namespace {

const QString meetingPrefix = QStringLiteral("meeting_");
const QString recordingPrefix = QStringLiteral("recording_");

QString lastComponent(const QUrl &url)
{
    return url.fileName();
}

// Name without its extension (everything from the last "." on); the extension is case-sensitive.
QString stemOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

std::optional<QDateTime> recordedAt(const QString &fileName)
{
    const QString stem = stemOf(fileName);
    const qsizetype underscore = stem.lastIndexOf(u'_');
    if (underscore < 0)
        return std::nullopt;
    // A character outside Latin-1 turns into "?", which the number parser below does not accept.
    const QByteArray number = stem.mid(underscore + 1).toLatin1();
    double milliseconds = 0;
    const char *begin = number.constData();
    const char *end = begin + number.size();
    const auto [stop, error] = std::from_chars(begin, end, milliseconds);
    // The whole rest of the stem must be the number: "recording_12 (1).m4a" stops at the space and
    // is refused. The isfinite() test is needed because from_chars also reads "inf" and "nan".
    if (number.isEmpty() || error != std::errc() || stop != end || !std::isfinite(milliseconds))
        return std::nullopt;
    const double rounded = std::round(milliseconds);
    // QDateTime holds milliseconds; outside its range a time cannot be represented.
    if (std::abs(rounded) > 8.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(rounded), Qt::UTC);
}

std::optional<QString> partialRewriteTarget(const QString &fileName)
{
    static const QString partSuffix = QStringLiteral(".part");
    if (!fileName.startsWith(u'.') || !fileName.endsWith(partSuffix))
        return std::nullopt;
    // Drops the leading dot and the suffix: ".meeting_5.m4a.part" gives "meeting_5.m4a". For the
    // bare name ".part" the length is -1, which mid() takes as "to the end"; the result "part"
    // then fails the prefix test.
    const QString target = fileName.mid(1, fileName.size() - 1 - partSuffix.size());
    if ((!target.startsWith(recordingPrefix) && !target.startsWith(meetingPrefix)) || extensionOf(target) != u"m4a"
        || !recordedAt(target))
        return std::nullopt;
    return target;
}

QList<LeftoverRecording> classify(const QList<QUrl> &meetingFiles, const QList<QUrl> &voiceNoteFiles)
{
    // Collected in a pass of its own because a listing may name the ".m4a" before its ".caf". With
    // meeting_5.caf and meeting_5.m4a both present, only the ".caf" is reported.
    QSet<QString> unfinishedStems;
    for (const QUrl &url : meetingFiles) {
        const QString name = lastComponent(url);
        if (name.startsWith(meetingPrefix) && extensionOf(name) == u"caf")
            unfinishedStems.insert(stemOf(name));
    }

    QList<LeftoverRecording> found;
    for (const QUrl &url : meetingFiles) {
        const QString name = lastComponent(url);
        if (!name.startsWith(meetingPrefix))
            continue;
        const QString extension = extensionOf(name);
        if (extension == u"caf")
            found.append({url, LeftoverRecording::Kind::unfinishedMeeting, recordedAt(name)});
        else if (extension == u"m4a" && !unfinishedStems.contains(stemOf(name)))
            found.append({url, LeftoverRecording::Kind::meeting, recordedAt(name)});
    }
    for (const QUrl &url : voiceNoteFiles) {
        const QString name = lastComponent(url);
        if (name.startsWith(recordingPrefix) && extensionOf(name) == u"m4a")
            found.append({url, LeftoverRecording::Kind::voiceNote, recordedAt(name)});
    }

    std::stable_sort(found.begin(), found.end(), [](const LeftoverRecording &a, const LeftoverRecording &b) {
        // This test must come first: with two untimed entries neither may sort before the other,
        // or the comparison would contradict itself and break the sort's contract.
        if (!a.recordedAt)
            return false;
        if (!b.recordedAt)
            return true;
        return *a.recordedAt < *b.recordedAt;
    });
    return found;
}

} // namespace quorvel::LeftoverRecordingScan
