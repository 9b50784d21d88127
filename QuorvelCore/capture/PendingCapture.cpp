/*
 * Holds a recording waiting for upload together with its progress, and converts it to and from
 * JSON. fromJson() and toJson() mirror each other member by member; the status goes through
 * decodeStatus() and encodeStatus(), which store it as an object whose single known key names the
 * case. The enum words are written by the toString() functions and read back by the parse
 * functions at the end. A new field has to be added to fromJson(), toJson() and operator==
 * together, or it is lost on reload or ignored in comparisons.
 */
#include "capture/PendingCapture.h"

#include "support/QuorvelError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The keys that can name a status. encodeStatus() writes the same words as its own literals, so
// renaming one means changing both, as well as the comparisons in decodeStatus().
constexpr const char *statusCaseNames[] = {"waiting", "awaitingConfirmation", "unrecoverable"};

PendingCapture::Status decodeStatus(const Json &value)
{
    if (!value.is_object())
        throw JsonDecodingError::typeMismatch(u"an object"_s);
    const char *found = nullptr;
    int count = 0;
    // Counts known names only, so an extra unknown key does no harm: {"waiting":{},"x":1} still
    // reads as waiting. An empty object (count 0) and one naming two cases (count 2) are both
    // refused, so `found` is set once the check below has passed.
    for (const char *name : statusCaseNames) {
        if (value.contains(name)) {
            found = name;
            ++count;
        }
    }
    if (count != 1)
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {},
                                u"Invalid number of keys found, expected one."_s);
    const Json &payload = value.at(found);
    // Even a case without data needs an object as its value: {"waiting":{}} is read,
    // {"waiting":null} is refused.
    if (!payload.is_object())
        throw JsonDecodingError::typeMismatch(u"an object"_s).prefixed(QString::fromLatin1(found));
    // Wrapped in a string_view so that == compares the characters; on the bare pointer it would
    // compare addresses.
    const std::string_view name(found);
    if (name == "waiting")
        return PendingCapture::Status::waiting();
    if (name == "awaitingConfirmation")
        return PendingCapture::Status::awaitingConfirmation();
    // Only "unrecoverable" can be left here, since `found` is one of the three names. The reader
    // starts with that key as its path because it sees the payload alone.
    const JsonReader reader(payload, {}, {QString::fromLatin1(found)});
    return PendingCapture::Status::unrecoverable(reader.required<QString>("reason"));
}

Json encodeStatus(const PendingCapture::Status &status)
{
    // Stays empty for the cases without data, giving {"waiting":{}}; an unrecoverable status gives
    // {"unrecoverable":{"reason":"…"}}. The empty object must be written, as decodeStatus()
    // refuses any other type there.
    Json payload = Json::object();
    Json object = Json::object();
    switch (status.state) {
    case PendingCapture::Status::Case::waiting:
        object["waiting"] = payload;
        break;
    case PendingCapture::Status::Case::awaitingConfirmation:
        object["awaitingConfirmation"] = payload;
        break;
    case PendingCapture::Status::Case::unrecoverable:
        payload["reason"] = status.reason.toStdString();
        object["unrecoverable"] = payload;
        break;
    }
    return object;
}

} // namespace

// The progress fields, from uploadedPath and rowInserted to attempts and nextAttemptAt, are not
// parameters. Code that restores a capture's progress has to assign them afterwards, as fromJson()
// does.
PendingCapture::PendingCapture(QUuid id_, Kind kind_, QString audioFileName_, double durationSeconds_,
                               QDateTime recordedAt_, std::optional<QUuid> projectId_, std::optional<QUuid> themeId_,
                               QString placeholderContent_, std::optional<Json> metadata_,
                               std::optional<QString> sourceImageURL_, Origin origin_, Status status_,
                               std::optional<QUuid> userId_)
    : id(id_)
    , kind(kind_)
    , audioFileName(std::move(audioFileName_))
    , durationSeconds(durationSeconds_)
    , recordedAt(std::move(recordedAt_))
    , projectId(projectId_)
    , themeId(themeId_)
    , placeholderContent(std::move(placeholderContent_))
    , metadata(std::move(metadata_))
    , sourceImageURL(std::move(sourceImageURL_))
    , origin(origin_)
    , status(std::move(status_))
    , userId(userId_)
{
}

CaptureOrigin PendingCapture::captureOrigin() const
{
    // A recovered recording counts as imported whatever its kind, so a recovered meeting does too.
    // No pending capture reports watch.
    return origin == Origin::recovered ? CaptureOrigin::imported : CaptureOrigin::mic;
}

bool PendingCapture::operator==(const PendingCapture &other) const
{
    // Progress and error fields take part, so two copies of one capture differ as soon as one has
    // another attempt behind it. A durationSeconds of NaN makes a capture unequal even to itself.
    return id == other.id && kind == other.kind && audioFileName == other.audioFileName
           && durationSeconds == other.durationSeconds && recordedAt == other.recordedAt
           && projectId == other.projectId && themeId == other.themeId
           && placeholderContent == other.placeholderContent && metadata == other.metadata
           && sourceImageURL == other.sourceImageURL && origin == other.origin && status == other.status
           && uploadedPath == other.uploadedPath && rowInserted == other.rowInserted
           && transcriptionRequested == other.transcriptionRequested && attempts == other.attempts
           && lastError == other.lastError && lastErrorIsConnectivity == other.lastErrorIsConnectivity
           && nextAttemptAt == other.nextAttemptAt && userId == other.userId;
}

PendingCapture PendingCapture::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    PendingCapture capture;
    capture.id = reader.required<QUuid>("id");
    capture.kind = reader.required<Kind>("kind");
    capture.audioFileName = reader.required<QString>("audioFileName");
    capture.durationSeconds = reader.required<double>("durationSeconds");
    capture.recordedAt = reader.required<QDateTime>("recordedAt");
    capture.projectId = reader.optional<QUuid>("projectId");
    capture.themeId = reader.optional<QUuid>("themeId");
    capture.placeholderContent = reader.required<QString>("placeholderContent");
    // A JSON null leaves metadata unset, so it is not kept apart from a missing member. Other
    // values are copied as they are, with no check that they are objects.
    if (const Json *metadata = reader.find("metadata"); metadata && !metadata->is_null())
        capture.metadata = *metadata;
    capture.sourceImageURL = reader.optional<QString>("sourceImageURL");
    capture.origin = reader.required<Origin>("origin");
    capture.status = reader.decodeWith("status", decodeStatus);
    capture.uploadedPath = reader.optional<QString>("uploadedPath");
    capture.rowInserted = reader.required<bool>("rowInserted");
    capture.transcriptionRequested = reader.required<bool>("transcriptionRequested");
    capture.attempts = reader.required<qint64>("attempts");
    capture.lastError = reader.optional<QString>("lastError");
    capture.lastErrorIsConnectivity = reader.optional<bool>("lastErrorIsConnectivity");
    capture.nextAttemptAt = reader.optional<QDateTime>("nextAttemptAt");
    capture.userId = reader.optional<QUuid>("userId");
    return capture;
}

Json PendingCapture::toJson(const JsonOptions &options) const
{
    // JSON has no form for NaN or infinity. Throwing before the first member is set means the
    // caller gets no partial object, and no value that fromJson() could not read as a number.
    if (!std::isfinite(durationSeconds))
        throw QuorvelError(u"The recording's length is not a number."_s);
    JsonWriter writer(options);
    writer.set("id", id)
        .set("kind", kind)
        .set("audioFileName", audioFileName)
        .set("durationSeconds", durationSeconds)
        .set("recordedAt", recordedAt)
        .setOptional("projectId", projectId)
        .setOptional("themeId", themeId)
        .set("placeholderContent", placeholderContent)
        .setOptional("metadata", metadata)
        .setOptional("sourceImageURL", sourceImageURL)
        .set("origin", origin);
    Json object = writer.take();
    // The status has its own encoding and is set directly on the finished object, which is why the
    // remaining members go through a second writer and are copied over below.
    object["status"] = encodeStatus(status);
    JsonWriter progress(options);
    progress.setOptional("uploadedPath", uploadedPath)
        .set("rowInserted", rowInserted)
        .set("transcriptionRequested", transcriptionRequested)
        .set("attempts", attempts)
        .setOptional("lastError", lastError)
        .setOptional("lastErrorIsConnectivity", lastErrorIsConnectivity)
        .setOptional("nextAttemptAt", nextAttemptAt)
        .setOptional("userId", userId);
    const Json progressMembers = progress.take();
    // The two writers share no key, so this copy replaces nothing set earlier.
    for (auto it = progressMembers.begin(); it != progressMembers.end(); ++it)
        object[it.key()] = it.value();
    return object;
}

QString toString(PendingCapture::Kind kind)
{
    // Everything but meeting is written as "voiceNote", so a new kind would be stored under that
    // word until it gets its own branch here and in the parse function.
    return kind == PendingCapture::Kind::meeting ? u"meeting"_s : u"voiceNote"_s;
}

std::optional<PendingCapture::Kind> parsePendingCaptureKind(QStringView text)
{
    // The comparison is exact and case-sensitive; an unknown word gives nullopt instead of falling
    // back to a kind.
    if (text == u"voiceNote")
        return PendingCapture::Kind::voiceNote;
    if (text == u"meeting")
        return PendingCapture::Kind::meeting;
    return std::nullopt;
}

QString toString(PendingCapture::Origin origin)
{
    // As with the kind, a value without its own branch would be written as "uploadFailed" and read
    // back as that.
    return origin == PendingCapture::Origin::recovered ? u"recovered"_s : u"uploadFailed"_s;
}

std::optional<PendingCapture::Origin> parsePendingCaptureOrigin(QStringView text)
{
    if (text == u"uploadFailed")
        return PendingCapture::Origin::uploadFailed;
    if (text == u"recovered")
        return PendingCapture::Origin::recovered;
    return std::nullopt;
}

} // namespace quorvel
