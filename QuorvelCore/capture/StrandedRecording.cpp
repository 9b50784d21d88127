/*
 * Describes recordings that were left on disk and decides which of them become a stranded record.
 * Files are dated by name, grouped into takes, compared with the uploads already known, and a
 * remaining group can be turned into a playable or damaged record. The grouping step puts files in
 * start order, which the later steps build on. The report and record types also convert themselves
 * to JSON, and the report gives flat tags and a rounded context for diagnostics.
 */
#include "capture/StrandedRecording.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Nearest whole number, halves away from zero.
double roundedHalfAway(double value)
{
    return std::round(value);
}

// Whole milliseconds of a length in seconds; a length that is not finite counts as none.
qint64 millisecondsOf(double seconds)
{
    // The check comes first because llround has no defined result for NaN or infinity. A length of
    // 1.5 seconds gives 1500.
    return std::isfinite(seconds) ? qint64(std::llround(seconds * 1000)) : 0;
}

} // namespace

QString toString(RecordingFinalizeReport::Outcome outcome)
{
    using O = RecordingFinalizeReport::Outcome;
    switch (outcome) {
    case O::ok: return u"ok"_s;
    case O::tooShort: return u"tooShort"_s;
    case O::nothingCaptured: return u"nothingCaptured"_s;
    case O::partial: return u"partial"_s;
    case O::unfinalized: return u"unfinalized"_s;
    case O::empty: return u"empty"_s;
    case O::notMP4: return u"notMP4"_s;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can point
    // out a case that was forgotten.
    return {};
}

// Matching goes through toString, so the spellings live in one place. A new outcome must also join
// this list, or its text will not parse back.
std::optional<RecordingFinalizeReport::Outcome> parseRecordingOutcome(QStringView text)
{
    using O = RecordingFinalizeReport::Outcome;
    for (const O outcome : {O::ok, O::tooShort, O::nothingCaptured, O::partial, O::unfinalized, O::empty, O::notMP4}) {
        if (text == toString(outcome))
            return outcome;
    }
    return std::nullopt;
}

// Each upper bound is exclusive: 3 seconds falls in "<30s", 299 in "<5m" and 1800 in ">=30m". The
// order of the tests matters, since a short time satisfies the later ones too.
QString RecordingFinalizeReport::timerBucket(double timerSeconds)
{
    if (timerSeconds < 3)
        return u"<3s"_s;
    if (timerSeconds < 30)
        return u"<30s"_s;
    if (timerSeconds < 300)
        return u"<5m"_s;
    if (timerSeconds < 1800)
        return u"<30m"_s;
    return u">=30m"_s;
}

QMap<QString, QString> RecordingFinalizeReport::tags() const
{
    return {
        {u"recording.outcome"_s, toString(outcome)},
        {u"recording.verdict"_s, verdict},
        {u"recording.stall_reason"_s, stallReason},
        {u"recording.timer_bucket"_s, timerBucket(timerSeconds)},
        {u"recording.stalled"_s, stallEvents > 0 ? u"true"_s : u"false"_s},
    };
}

Json RecordingFinalizeReport::contextDictionary() const
{
    Json context = Json::object();
    context["outcome"] = toString(outcome).toStdString();
    context["timer_seconds"] = roundedHalfAway(timerSeconds);
    // Keeps one decimal: 12.34 becomes 123.4, rounds to 123 and is written as 12.3. An absent
    // length is written as null, so the key is present either way.
    context["captured_seconds"] = capturedSeconds ? Json(roundedHalfAway(*capturedSeconds * 10) / 10) : Json(nullptr);
    context["verdict"] = verdict.toStdString();
    context["segment_count"] = segmentCount;
    context["file_bytes"] = fileBytes;
    context["stall_events"] = stallEvents;
    context["stall_seconds"] = roundedHalfAway(stallSeconds);
    context["stall_reason"] = stallReason.toStdString();
    context["input_route"] = inputRoute.toStdString();
    context["app_state"] = appState.toStdString();
    return context;
}

// Reads the camelCase keys that toJson writes, not the snake_case ones of contextDictionary, which
// has no reader here.
RecordingFinalizeReport RecordingFinalizeReport::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    RecordingFinalizeReport report;
    report.outcome = reader.required<Outcome>("outcome");
    report.timerSeconds = reader.required<double>("timerSeconds");
    report.capturedSeconds = reader.optional<double>("capturedSeconds");
    report.verdict = reader.required<QString>("verdict");
    report.segmentCount = reader.required<qint64>("segmentCount");
    report.fileBytes = reader.required<qint64>("fileBytes");
    report.stallEvents = reader.required<qint64>("stallEvents");
    report.stallSeconds = reader.required<double>("stallSeconds");
    report.stallReason = reader.required<QString>("stallReason");
    report.inputRoute = reader.required<QString>("inputRoute");
    report.appState = reader.required<QString>("appState");
    return report;
}

Json RecordingFinalizeReport::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("outcome", outcome).set("timerSeconds", timerSeconds).setOptional("capturedSeconds", capturedSeconds);
    writer.set("verdict", verdict).set("segmentCount", segmentCount).set("fileBytes", fileBytes);
    writer.set("stallEvents", stallEvents).set("stallSeconds", stallSeconds).set("stallReason", stallReason);
    writer.set("inputRoute", inputRoute).set("appState", appState);
    return writer.take();
}

QString toString(StrandedRecording::Kind kind)
{
    switch (kind) {
    case StrandedRecording::Kind::playable: return u"playable"_s;
    case StrandedRecording::Kind::damaged: return u"damaged"_s;
    }
    return {};
}

std::optional<StrandedRecording::Kind> parseStrandedKind(QStringView text)
{
    if (text == u"playable")
        return StrandedRecording::Kind::playable;
    if (text == u"damaged")
        return StrandedRecording::Kind::damaged;
    return std::nullopt;
}

// Keeps the order of fileNames and leaves out files that no longer exist, so the result may be
// shorter than the list or empty.
QStringList StrandedRecording::localURLs(const QString &folder) const
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : fileNames) {
        // Only plain names are joined to the folder; a name such as "../a.m4a" contains a slash
        // and is skipped.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
            continue;
        const QString path = dir.filePath(name);
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    return paths;
}

StrandedRecording StrandedRecording::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    StrandedRecording recording;
    recording.id = reader.required<QUuid>("id");
    recording.fileNames = reader.required<QStringList>("fileNames");
    recording.capturedAt = reader.required<QDateTime>("capturedAt");
    recording.timerSeconds = reader.optional<double>("timerSeconds");
    recording.capturedSeconds = reader.optional<double>("capturedSeconds");
    recording.fileBytes = reader.required<qint64>("fileBytes");
    recording.kind = reader.required<Kind>("kind");
    recording.isMeeting = reader.required<bool>("isMeeting");
    recording.reason = reader.required<QString>("reason");
    recording.report = reader.optional<RecordingFinalizeReport>("report");
    return recording;
}

Json StrandedRecording::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("fileNames", fileNames).set("capturedAt", capturedAt);
    writer.setOptional("timerSeconds", timerSeconds).setOptional("capturedSeconds", capturedSeconds);
    writer.set("fileBytes", fileBytes).set("kind", kind).set("isMeeting", isMeeting).set("reason", reason);
    writer.setOptional("report", report);
    return writer.take();
}

// With no known length the file counts as ending the moment it began, which groupTakes then uses
// as its end.
QDateTime LegacyRecordingFile::endedAt() const
{
    if (!containerSeconds)
        return startedAt;
    return startedAt.addMSecs(millisecondsOf(*containerSeconds));
}

namespace StrandedRecordingAdoption {

namespace {

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

bool startsEarlier(const LegacyRecordingFile &a, const LegacyRecordingFile &b)
{
    return a.startedAt < b.startedAt;
}

QList<LegacyRecordingFile> inStartOrder(QList<LegacyRecordingFile> files)
{
    // The stable sort leaves files with the same start in the order they were given, so grouping
    // gives the same result for the same input.
    std::stable_sort(files.begin(), files.end(), startsEarlier);
    return files;
}

} // namespace

// The digits after the prefix are milliseconds since the epoch, in UTC:
// "recording_1700000000000.m4a" gives 2023-11-14 22:13:20. Whatever follows the first dot is
// ignored.
std::optional<QDateTime> startDate(const QString &fileName)
{
    static const QString prefix = u"recording_"_s;
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    QStringView digits = QStringView(fileName).mid(prefix.size());
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0)
        digits = digits.left(dot);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong would also accept a sign or surrounding spaces. Comparing
    // with '0' to '9' also rules out digits of other scripts.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // A run of digits too long for 64 bits clears ok, and the name is then treated as undated.
    const qint64 milliseconds = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Each file is compared only with the last one of the current group, so a chain of close files may
// span far more than maxGap. With maxGap 10, a 600-second file from 0 and a file starting at 603
// join, as the gap from its end is 3. A file that starts before the previous one ended has a
// negative gap and joins too.
QList<QList<LegacyRecordingFile>> groupTakes(const QList<LegacyRecordingFile> &files, double maxGap)
{
    QList<QList<LegacyRecordingFile>> groups;
    for (const LegacyRecordingFile &file : inStartOrder(files)) {
        if (!groups.isEmpty()) {
            const LegacyRecordingFile &previous = groups.last().last();
            if (secondsBetween(previous.startedAt, file.startedAt) <= maxGap
                || secondsBetween(previous.endedAt(), file.startedAt) <= maxGap) {
                groups.last().append(file);
                continue;
            }
        }
        groups.append({file});
    }
    return groups;
}

// Tells whether some uploaded entry matches the group in both length and time of creation. The
// group should be in start order, as groupTakes returns it, because the first file's start anchors
// the end time.
bool isAccountedFor(const QList<LegacyRecordingFile> &group, const QList<UploadedTakeSummary> &entries,
                    double durationTolerance, double durationToleranceFraction, double createdWindowBefore,
                    double createdWindowAfter)
{
    if (group.isEmpty())
        return false;
    double total = 0;
    for (const LegacyRecordingFile &file : group)
        total += file.containerSeconds.value_or(0);
    // With no known length there is nothing to compare, so the group counts as not uploaded.
    // Written this way round, the test catches a NaN total as well.
    if (!(total > 0))
        return false;
    // The end is the first start plus the recorded lengths, so pauses between files are not
    // counted.
    const QDateTime end = group.first().startedAt.addMSecs(millisecondsOf(total));
    // The larger allowance wins: with 2 seconds and a fraction of 0.02, a 300-second take may
    // differ by 6 and a 50-second one by 2.
    const double tolerance = std::max(durationTolerance, durationToleranceFraction * total);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const UploadedTakeSummary &take) {
        if (!take.audioDuration || std::abs(*take.audioDuration - total) > tolerance)
            return false;
        const double offset = secondsBetween(end, take.createdAt);
        // The offset is positive when the entry was created after the take ended. Both edges of
        // the window count as inside.
        return offset >= -createdWindowBefore && offset <= createdWindowAfter;
    });
}

// Prefers the playable files of the group and falls back to one damaged file; nullopt means
// nothing here is worth keeping.
std::optional<StrandedRecording> strandedRecord(const QList<LegacyRecordingFile> &group, bool isMeeting)
{
    if (group.isEmpty())
        return std::nullopt;
    const QDateTime capturedAt = group.first().startedAt;
    const QList<LegacyRecordingFile> ordered = inStartOrder(group);

    StrandedRecording recording;
    // The id is new on each call, so building a record twice for the same group gives two
    // different ids.
    recording.id = QUuid::createUuid();
    recording.capturedAt = capturedAt;
    recording.isMeeting = isMeeting;

    double seconds = 0;
    qint64 bytes = 0;
    for (const LegacyRecordingFile &file : ordered) {
        // Files that fail this test are left out of the names, the seconds and the bytes alike, so
        // the totals describe just the listed files.
        if (file.isPlayable && file.containerSeconds && *file.containerSeconds >= StrandedRecording::minimumKeepSeconds) {
            recording.fileNames.append(file.name);
            seconds += *file.containerSeconds;
            bytes += file.bytes;
        }
    }
    if (!recording.fileNames.isEmpty()) {
        recording.capturedSeconds = seconds;
        recording.fileBytes = bytes;
        recording.kind = StrandedRecording::Kind::playable;
        recording.reason = playableReason;
        return recording;
    }

    // Reached only when no file qualified as playable. The pointer refers into the local sorted
    // list, which lives until the return.
    const LegacyRecordingFile *largest = nullptr;
    for (const LegacyRecordingFile &file : ordered) {
        const bool shortOrUnknown =
            !file.containerSeconds || *file.containerSeconds < StrandedRecording::minimumKeepSeconds;
        // The strict comparison means that of two equally large files the earlier one is kept. A
        // file with enough length that is not playable is not picked here.
        if (file.bytes >= StrandedRecording::minimumDamagedBytes && shortOrUnknown
            && (!largest || file.bytes > largest->bytes))
            largest = &file;
    }
    if (!largest)
        return std::nullopt;
    // The damaged record names a single file and sets no captured length, since none could be
    // relied on.
    recording.fileNames = {largest->name};
    recording.fileBytes = largest->bytes;
    recording.kind = StrandedRecording::Kind::damaged;
    recording.reason = damagedReason;
    return recording;
}

} // namespace StrandedRecordingAdoption

} // namespace quorvel
