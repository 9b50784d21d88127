#pragma once

#include "notes/ProcessingResponse.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The JSON records exchanged with the AI proxy and the note-analysis function. Keys exactly as written
// here (no case conversion); absent optionals are left out, never sent as null; unknown members are
// ignored when reading, and a missing or mistyped required member fails the whole read.

struct OpenAIChatMessage
{
    QString role;
    QString content;

    Json toJson() const;
    static OpenAIChatMessage fromJson(const Json &json);

    friend bool operator==(const OpenAIChatMessage &, const OpenAIChatMessage &) = default;
};

// The body of "/chat/completions". Nothing in this client streams: `stream` exists for the wire form only.
struct ChatRequest
{
    QString model;
    QList<OpenAIChatMessage> messages;
    std::optional<double> temperature;
    std::optional<qint64> maxCompletionTokens; // "max_completion_tokens"
    std::optional<QString> reasoningEffort;    // "reasoning_effort"
    std::optional<bool> stream;

    Json toJson() const;

    friend bool operator==(const ChatRequest &, const ChatRequest &) = default;
};

// A chat answer read leniently: only choices[].message.content, which may be missing or null.
struct LenientResponse
{
    struct Choice
    {
        struct Message
        {
            std::optional<QString> content;
        };
        Message message;
    };
    QList<Choice> choices;

    static LenientResponse fromJson(const Json &json);
};

// One transcription answer in the verbose form.
struct WhisperVerboseResponse
{
    QString text;
    std::optional<QString> language;

    static WhisperVerboseResponse fromJson(const Json &json);
};

// What the transcription operations return: the text and a short lower-case language code, if known.
struct TranscriptionResult
{
    QString text;
    std::optional<QString> language;

    friend bool operator==(const TranscriptionResult &, const TranscriptionResult &) = default;
};

// One step of the model's step list.
struct StepDTO
{
    QString title;
    std::optional<qint64> order;

    static StepDTO fromJson(const Json &json);
};

// The weekly pattern analysis; all six snake_case keys required.
struct PatternAnalysis
{
    QStringList recurringThemes;
    QString energyPatterns;
    QStringList obstacles;
    QStringList wins;
    QStringList suggestions;
    QString emotionalTrends;

    static PatternAnalysis fromJson(const Json &json);

    friend bool operator==(const PatternAnalysis &, const PatternAnalysis &) = default;
};

// The body of the "process-journal" function.
struct EdgeFunctionRequest
{
    QString rawContent;
    QString userContext;

    Json toJson() const;
};

// Its answer on HTTP 200.
struct EdgeFunctionResponse
{
    std::optional<QString> title;
    QString summary;
    QStringList insights;
    QList<TaskDTO> tasks;
    QStringList tags;
    std::optional<QString> mood;
    std::optional<QStringList> connections;
    std::optional<QList<double>> embedding;
    std::optional<QString> suggestedProjectId;
    std::optional<double> projectMatchConfidence;
    std::optional<QString> projectMatchReasoning;

    static EdgeFunctionResponse fromJson(const Json &json);
    // The analysis result: insights become its context, the embedding is dropped.
    JournalProcessingResponse toProcessingResponse() const;
};

} // namespace quorvel
