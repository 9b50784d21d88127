/*
 * Decides whether a guest's note is usable, converts it to and from JSON, and gives each failure
 * its user-facing sentence. Decoding does not call validate, so a note read back can still hold
 * out-of-range values until its user checks it.
 */
#include "onboarding/GuestOnboardingNote.h"

#include "support/TextRules.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

// sentenceFor is static, so it can be called here before the base class is constructed.
GuestOnboardingError::GuestOnboardingError(GuestOnboardingErrorKind kind)
    : KindedError(kind, sentenceFor(kind))
{
}

QString GuestOnboardingError::sentenceFor(GuestOnboardingErrorKind kind)
{
    switch (kind) {
    case GuestOnboardingErrorKind::invalidResult:
        return u"We couldn't make a useful note from that recording. Try another short thought or use the example."_s;
    case GuestOnboardingErrorKind::missingAudio:
        return u"The recording is no longer available. You can record another thought."_s;
    case GuestOnboardingErrorKind::differentAccount:
        return u"This recording is waiting to sync to the account that first claimed it."_s;
    case GuestOnboardingErrorKind::alreadyImporting:
        return u"Your recording is already being saved."_s;
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new kind lacks a sentence.
    return {};
}

namespace {

bool usableText(const QString &text, qsizetype maxCharacters)
{
    // Blankness is judged on the trimmed text but length on the whole: a title of 158 characters
    // plus three trailing spaces counts 161 and fails the limit of 160.
    return !trimmedWhitespaceAndNewlines(text).isEmpty() && graphemeCount(text) <= maxCharacters;
}

} // namespace

void GuestOnboardingNote::validate() const
{
    bool valid = std::isfinite(duration) && duration >= 2 && duration <= 30.1;
    // Once valid is false, the && skips the remaining text checks; the outcome is one error that
    // does not tell which field failed.
    valid = valid && usableText(transcript, 6000) && usableText(title, 160) && usableText(summary, 2000);
    // An empty task list passes, but a single blank task makes the whole note invalid.
    valid = valid && tasks.size() <= 5;
    for (const QString &task : tasks)
        valid = valid && usableText(task, 300);
    valid = valid && usableText(question, 300) && usableText(answer, 1000);
    if (!valid)
        throw GuestOnboardingError(GuestOnboardingErrorKind::invalidResult);
}

GuestOnboardingNote GuestOnboardingNote::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    GuestOnboardingNote note;
    note.id = reader.required<QUuid>("id");
    note.createdAt = reader.required<QDateTime>("createdAt");
    note.transcript = reader.required<QString>("transcript");
    note.title = reader.required<QString>("title");
    note.summary = reader.required<QString>("summary");
    note.tasks = reader.required<QStringList>("tasks");
    note.question = reader.required<QString>("question");
    note.answer = reader.required<QString>("answer");
    note.duration = reader.required<double>("duration");
    return note;
}

Json GuestOnboardingNote::toJson(const JsonOptions &options) const
{
    // The keys must stay the same nine that fromJson requires, or a written note could not be read
    // back.
    JsonWriter writer(options);
    writer.set("id", id).set("createdAt", createdAt).set("transcript", transcript).set("title", title);
    writer.set("summary", summary).set("tasks", tasks).set("question", question).set("answer", answer);
    writer.set("duration", duration);
    return writer.take();
}

} // namespace quorvel
