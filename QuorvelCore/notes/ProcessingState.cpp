/*
 * Converts a note's status, step and mood between enum values and their stored words, using one
 * fixed table for each. Going to text indexes the table by the enum's number, and going back scans
 * the same table for an equal word, so one row serves both directions. The JSON codings in the
 * header are built on these functions, so changing a word here also changes what is read from and
 * written to JSON.
 */
#include "notes/ProcessingState.h"

#include <array>

namespace quorvel {

namespace {

struct StepRow
{
    ProcessingStep step;
    const char16_t *text;
    const char16_t *line;
    const char16_t *symbol;
};

// The dots are three full stops on purpose: the progress lines are matched in tests and copies.
constexpr std::array<StepRow, 8> kSteps{{
    {ProcessingStep::preparing, u"preparing", u"Preparing your entry...", u"doc.text"},
    {ProcessingStep::transcribing, u"transcribing", u"Transcribing audio...", u"waveform"},
    {ProcessingStep::extractingContent, u"extracting_content", u"Extracting content from image...", u"doc.viewfinder"},
    {ProcessingStep::analyzingWithAI, u"analyzing_with_ai", u"Analyzing with AI...", u"dodor"},
    {ProcessingStep::generatingTasks, u"generating_tasks", u"Identifying action items...", u"checklist"},
    {ProcessingStep::vectorizing, u"vectorizing", u"Creating semantic connections...",
     u"point.3.connected.trianglepath.dotted"},
    {ProcessingStep::saving, u"saving", u"Saving to your journal...", u"square.and.arrow.down"},
    {ProcessingStep::complete, u"complete", u"Complete!", u"checkmark.circle.fill"},
}};

struct MoodRow
{
    Mood mood;
    const char16_t *text;
    const char16_t *emoji;
};

constexpr std::array<MoodRow, 10> kMoods{{
    {Mood::focused, u"focused", u"🎯"},
    {Mood::anxious, u"anxious", u"😰"},
    {Mood::excited, u"excited", u"✨"},
    {Mood::overwhelmed, u"overwhelmed", u"🌊"},
    {Mood::calm, u"calm", u"😌"},
    {Mood::motivated, u"motivated", u"🚀"},
    {Mood::tired, u"tired", u"😴"},
    {Mood::creative, u"creative", u"🎨"},
    {Mood::confused, u"confused", u"🤔"},
    {Mood::determined, u"determined", u"💪"},
}};

// The rows follow the enum's declaration order: toString indexes by position, while parsing trusts
// the value in the pair, so a swapped row would make the two disagree.
constexpr std::array<std::pair<ProcessingStatus, const char16_t *>, 4> kStatuses{{
    {ProcessingStatus::pending, u"pending"},
    {ProcessingStatus::processing, u"processing"},
    {ProcessingStatus::completed, u"completed"},
    {ProcessingStatus::failed, u"failed"},
}};

// The enum's number is the index, so analyzingWithAI, which is 3, picks the fourth row. A step
// inserted into the enum without a row at the same place would shift the texts of the steps after
// it.
const StepRow &rowOf(ProcessingStep step)
{
    return kSteps[static_cast<std::size_t>(step)];
}

const MoodRow &rowOf(Mood mood)
{
    return kMoods[static_cast<std::size_t>(mood)];
}

} // namespace

QString toString(ProcessingStatus status)
{
    return QString::fromUtf16(kStatuses[static_cast<std::size_t>(status)].second);
}

QString toString(ProcessingStep step)
{
    return QString::fromUtf16(rowOf(step).text);
}

QString toString(Mood mood)
{
    return QString::fromUtf16(rowOf(mood).text);
}

std::optional<ProcessingStatus> parseProcessingStatus(QStringView text)
{
    for (const auto &[status, value] : kStatuses) {
        // The view runs up to the terminating null and the whole length is compared, so neither
        // "pend" nor "Pending" matches.
        if (text == QStringView(value))
            return status;
    }
    // The fallback is left to the caller; the conversion of a note's row, for instance, takes
    // completed.
    return std::nullopt;
}

std::optional<ProcessingStep> parseProcessingStep(QStringView text)
{
    for (const auto &row : kSteps) {
        if (text == QStringView(row.text))
            return row.step;
    }
    return std::nullopt;
}

std::optional<Mood> parseMood(QStringView text)
{
    for (const auto &row : kMoods) {
        if (text == QStringView(row.text))
            return row.mood;
    }
    return std::nullopt;
}

QString displayText(ProcessingStep step)
{
    return QString::fromUtf16(rowOf(step).line);
}

QString symbolName(ProcessingStep step)
{
    return QString::fromUtf16(rowOf(step).symbol);
}

QList<Mood> allMoods()
{
    QList<Mood> moods;
    for (const auto &row : kMoods)
        moods.append(row.mood);
    return moods;
}

QString displayName(Mood mood)
{
    QString name = toString(mood);
    // No word in kMoods is empty, so there is a first character to change: "calm" becomes "Calm".
    name[0] = name[0].toUpper();
    return name;
}

QString emoji(Mood mood)
{
    return QString::fromUtf16(rowOf(mood).emoji);
}

} // namespace quorvel
