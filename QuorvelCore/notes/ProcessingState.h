#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// Server-side processing state of a note.
enum class ProcessingStatus { pending, processing, completed, failed };

// The step shown while a note is being processed.
enum class ProcessingStep {
    preparing,
    transcribing,
    extractingContent,
    analyzingWithAI,
    generatingTasks,
    vectorizing,
    saving,
    complete,
};

// The mood a note's analysis assigned to it.
enum class Mood { focused, anxious, excited, overwhelmed, calm, motivated, tired, creative, confused, determined };

QString toString(ProcessingStatus status);
QString toString(ProcessingStep step);
QString toString(Mood mood);

// Exact, case-sensitive matches of the text values; anything else gives nothing.
std::optional<ProcessingStatus> parseProcessingStatus(QStringView text);
std::optional<ProcessingStep> parseProcessingStep(QStringView text);
std::optional<Mood> parseMood(QStringView text);

QString displayText(ProcessingStep step);
QString symbolName(ProcessingStep step);

QList<Mood> allMoods();
QString displayName(Mood mood);
QString emoji(Mood mood);

// JSON: the text value as a string; another text is corrupted data, another JSON type a mismatch.
template<>
struct JsonValueCoding<ProcessingStatus> : TextEnumJsonCoding<ProcessingStatus, parseProcessingStatus, toString>
{
};
template<>
struct JsonValueCoding<ProcessingStep> : TextEnumJsonCoding<ProcessingStep, parseProcessingStep, toString>
{
};
template<>
struct JsonValueCoding<Mood> : TextEnumJsonCoding<Mood, parseMood, toString>
{
};

} // namespace quorvel
