#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The speech-to-text model the backend uses for one kind of recording, for testing.
enum class TranscriptionTestModel { current, gptTranscribe, soniox };

QString toString(TranscriptionTestModel model);
std::optional<TranscriptionTestModel> parseTranscriptionTestModel(QStringView text);
// "Current model", "GPT Transcribe", "Soniox v5".
QString label(TranscriptionTestModel model);
QList<TranscriptionTestModel> allTranscriptionTestModels();

template<>
struct JsonValueCoding<TranscriptionTestModel>
    : TextEnumJsonCoding<TranscriptionTestModel, parseTranscriptionTestModel, toString>
{
};

// One row of transcription_test_settings; all three keys required.
struct TranscriptionTestSettings
{
    QUuid userId;
    TranscriptionTestModel dictationModel = TranscriptionTestModel::current;
    TranscriptionTestModel voiceNoteModel = TranscriptionTestModel::current;

    static TranscriptionTestSettings fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const TranscriptionTestSettings &, const TranscriptionTestSettings &) = default;
};

} // namespace quorvel
