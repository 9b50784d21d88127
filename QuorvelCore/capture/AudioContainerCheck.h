#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Judges a recording file by its MPEG-4 box headers: an MPEG-4 file at all, empty, or finished
// (a complete movie box). Reads only box headers, so a multi-hour file is judged in a few reads.
namespace AudioContainerCheck {

enum class Verdict { ok, empty, notMP4, unfinalized };

// The sentence shown to the user for a verdict (empty for ok).
QString userMessage(Verdict verdict);

struct CaptureAssessment
{
    enum class Kind { partial, ok, unusable };
    Kind kind = Kind::ok;
    double capturedSeconds = 0; // partial only
    double expectedSeconds = 0; // partial only

    static CaptureAssessment partial(double captured, double expected) { return {Kind::partial, captured, expected}; }
    static CaptureAssessment ok() { return {Kind::ok, 0, 0}; }
    static CaptureAssessment unusable() { return {Kind::unusable, 0, 0}; }
    friend bool operator==(const CaptureAssessment &a, const CaptureAssessment &b)
    {
        return a.kind == b.kind
            && (a.kind != Kind::partial || (a.capturedSeconds == b.capturedSeconds && a.expectedSeconds == b.expectedSeconds));
    }
};

Verdict inspectFile(const QString &path);
Verdict inspect(const QByteArray &bytes);

// The movie's length in seconds from its movie header ("moov" → "mvhd"); a fragmented file, whose
// header declares no length, is measured by the samples of its complete fragments.
std::optional<double> containerDuration(const QString &path);
std::optional<double> containerDuration(const QByteArray &bytes);

// A fragmented file whose movie header declares no length: its recorder never finished it (killed, or
// copied while it was still writing). Its audio lies in fragments that no index lists.
bool isUnfinishedFragmented(const QString &path);
bool isUnfinishedFragmented(const QByteArray &bytes);

// The expected length is at least 30 s and the measured length is less than half of it.
bool isCatastrophicallyShort(double containerSeconds, double timerSeconds);
CaptureAssessment assess(std::optional<double> containerSeconds, double timerSeconds);

} // namespace AudioContainerCheck

} // namespace quorvel
