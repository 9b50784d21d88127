/*
 * Maps the test models to their stored texts and their display labels, and a settings row to and
 * from JSON. The list of all models drives both parsing and the order of the pickers.
 */
#include "ai/TranscriptionTest.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// These texts are what the JSON coding and the table update write, so changing one makes rows that
// hold the old text unparsable.
QString toString(TranscriptionTestModel model)
{
    switch (model) {
    case TranscriptionTestModel::current: return u"current"_s;
    case TranscriptionTestModel::gptTranscribe: return u"gpt-transcribe"_s;
    case TranscriptionTestModel::soniox: return u"soniox"_s;
    }
    return {};
}

// Compares with the toString result of each listed model, so the match is exact and
// case-sensitive.
std::optional<TranscriptionTestModel> parseTranscriptionTestModel(QStringView text)
{
    for (const TranscriptionTestModel model : allTranscriptionTestModels()) {
        if (text == toString(model))
            return model;
    }
    return std::nullopt;
}

QString label(TranscriptionTestModel model)
{
    switch (model) {
    case TranscriptionTestModel::current: return u"Current model"_s;
    case TranscriptionTestModel::gptTranscribe: return u"GPT Transcribe"_s;
    case TranscriptionTestModel::soniox: return u"Soniox v5"_s;
    }
    return {};
}

// A model left out here can be neither parsed nor picked. The position is the index the pickers
// use: current is 0, soniox is 2.
QList<TranscriptionTestModel> allTranscriptionTestModels()
{
    return {TranscriptionTestModel::current, TranscriptionTestModel::gptTranscribe, TranscriptionTestModel::soniox};
}

TranscriptionTestSettings TranscriptionTestSettings::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return {reader.required<QUuid>("user_id"), reader.required<TranscriptionTestModel>("dictation_model"),
            reader.required<TranscriptionTestModel>("voice_note_model")};
}

Json TranscriptionTestSettings::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("user_id", userId).set("dictation_model", dictationModel).set("voice_note_model", voiceNoteModel);
    return writer.take();
}

} // namespace quorvel
