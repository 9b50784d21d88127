/*
 * Reads and updates one user's row of the test settings table through the gateway's client. Both
 * calls filter on the user's id and request the same columns, which are the keys that
 * TranscriptionTestSettings::fromJson requires.
 */
#include "ai/TranscriptionTestService.h"

#include "backend/PostgrestQuery.h"
#include "gateway/SupabaseService.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString table = u"transcription_test_settings"_s;
const QString columns = u"user_id, dictation_model, voice_note_model"_s;

} // namespace

TranscriptionTestService::TranscriptionTestService(SupabaseService &service)
    : m_service(service)
{
}

// The id is taken by value, so it stays valid in the coroutine while the request is pending. No
// matching row gives nullopt, not an error.
QCoro::Task<std::optional<TranscriptionTestSettings>> TranscriptionTestService::fetch(QUuid userId) const
{
    PostgrestQuery query = m_service.client().from(table);
    query.select(columns).eq(u"user_id"_s, lowerText(userId)).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<TranscriptionTestSettings> rows = decodeJsonValue<QList<TranscriptionTestSettings>>(response.json());
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<TranscriptionTestSettings> TranscriptionTestService::update(TranscriptionTestSettings settings,
                                                                         Input input) const
{
    // Only the chosen column is sent, for example dictation_model with "gpt-transcribe", so a
    // stale copy of the other setting cannot overwrite its stored value.
    Json change = Json::object();
    if (input == Input::dictation)
        change["dictation_model"] = toString(settings.dictationModel).toStdString();
    else
        change["voice_note_model"] = toString(settings.voiceNoteModel).toStdString();
    PostgrestQuery query = m_service.client().from(table);
    // The select asks for the updated row back, so the caller gets what was stored, not what it
    // sent.
    query.update(change).eq(u"user_id"_s, lowerText(settings.userId)).select(columns).single();
    const BackendResponse response = co_await query.execute();
    co_return TranscriptionTestSettings::fromJson(response.json());
}

} // namespace quorvel
