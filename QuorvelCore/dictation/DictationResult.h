#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The transcription function's reply: the words as heard and as cleaned.
struct DictationResult
{
    struct Timings
    {
        qint64 transcribeMs = 0;
        qint64 cleanupMs = 0;
        qint64 totalMs = 0;
        friend bool operator==(const Timings &, const Timings &) = default;
    };

    std::optional<QUuid> dictationId;
    QString rawText;
    QString text;
    std::optional<QString> language;
    std::optional<QString> cleanupModel;
    bool contentLossSuspected = false;
    std::optional<Timings> timings;

    // Throws JsonDecodingError when "raw_text" or "text" is missing or the body is not a JSON object.
    static DictationResult decode(const QByteArray &json);

    friend bool operator==(const DictationResult &, const DictationResult &) = default;
};

} // namespace quorvel
