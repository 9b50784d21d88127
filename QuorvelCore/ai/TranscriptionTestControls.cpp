/*
 * Keeps the model pickers in step with the signed-in user's stored row. Loads start from appear,
 * which a user change and a return to the active phase also call; a picker's choice goes through
 * choose to save. Both paths suspend on the network, so they check afterwards that the object
 * still exists, and a load also checks that its user and token are still current. The setters
 * store a value before they emit its signal, so handlers read the new state.
 */
#include "ai/TranscriptionTestControls.h"

#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/UuidSource.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The first refresh id comes from the parameter, not from m_uuids, because m_refreshID is declared
// earlier and so initialised first.
TranscriptionTestControls::TranscriptionTestControls(SupabaseService &supabase, ScenePhase scenePhase,
                                                     UuidSource &uuids, QObject *parent)
    : QObject(parent)
    , m_supabase(supabase)
    , m_scenePhase(scenePhase)
    , m_refreshID(uuids.next())
    , m_uuids(uuids)
    , m_service(supabase)
{
    // A change of the signed-in user reloads (the view keys its load on the user's id).
    connect(&supabase, &SupabaseService::currentUserIdChanged, this, [this](std::optional<QUuid>) { appear(); });
}

std::optional<QUuid> TranscriptionTestControls::signedInUser() const
{
    return m_supabase.currentUserId();
}

void TranscriptionTestControls::appear()
{
    fireAndForget(loadGuarded(QPointer<TranscriptionTestControls>(this)), u"TranscriptionTestControls"_s);
}

// Static, with the QPointer held in the coroutine's own frame, so that load is not called on an
// object that is already gone.
QCoro::Task<> TranscriptionTestControls::loadGuarded(QPointer<TranscriptionTestControls> self)
{
    if (self)
        co_await self->load();
}

QStringList TranscriptionTestControls::modelLabels()
{
    QStringList labels;
    for (TranscriptionTestModel model : allTranscriptionTestModels())
        labels.append(label(model));
    return labels;
}

// The index is the position in allTranscriptionTestModels, the same list that modelLabels walks,
// so both must keep using it.
int TranscriptionTestControls::dictationModelIndex() const
{
    return m_settings ? int(allTranscriptionTestModels().indexOf(m_settings->dictationModel)) : -1;
}

int TranscriptionTestControls::voiceNoteModelIndex() const
{
    return m_settings ? int(allTranscriptionTestModels().indexOf(m_settings->voiceNoteModel)) : -1;
}

bool TranscriptionTestControls::showsLargeVoiceNoteNotice() const
{
    return m_settings && m_settings->voiceNoteModel == TranscriptionTestModel::gptTranscribe;
}

void TranscriptionTestControls::chooseForDictation(int index)
{
    const QList<TranscriptionTestModel> models = allTranscriptionTestModels();
    if (index >= 0 && index < models.size())
        choose(models[index], TranscriptionTestService::Input::dictation);
}

void TranscriptionTestControls::chooseForVoiceNotes(int index)
{
    const QList<TranscriptionTestModel> models = allTranscriptionTestModels();
    if (index >= 0 && index < models.size())
        choose(models[index], TranscriptionTestService::Input::voiceNote);
}

// False for index 2, Soniox, and for any index out of range; choose applies the Soniox rule again
// for callers that bypass the pickers.
bool TranscriptionTestControls::isOfferedForDictation(int index) const
{
    const QList<TranscriptionTestModel> models = allTranscriptionTestModels();
    return index >= 0 && index < models.size() && models[index] != TranscriptionTestModel::soniox;
}

void TranscriptionTestControls::setApplicationActive(bool active)
{
    setScenePhase(active ? ScenePhase::active : ScenePhase::inactive);
}

// Only a real change to active loads; a repeated active report does nothing.
void TranscriptionTestControls::setScenePhase(ScenePhase phase)
{
    const bool becameActive = phase == ScenePhase::active && m_scenePhase != ScenePhase::active;
    m_scenePhase = phase;
    if (becameActive)
        appear();
}

QCoro::Task<> TranscriptionTestControls::load()
{
    QPointer<TranscriptionTestControls> self(this);
    const std::optional<QUuid> user = signedInUser();
    if (!user) {
        setSettings(std::nullopt);
        co_return;
    }
    // Another user's settings are cleared before the fetch, so they do not stay visible while it
    // runs.
    if (m_settings && m_settings->userId != *user)
        setSettings(std::nullopt);
    // No fetch starts during a save, so a read cannot race the write.
    if (m_saving)
        co_return;
    const QUuid token = m_uuids.next();
    m_refreshID = token;

    std::optional<TranscriptionTestSettings> loaded;
    // A fetch that finds no row also leaves loaded empty; this flag tells that apart from an
    // error.
    bool failed = false;
    try {
        loaded = co_await m_service.fetch(*user);
    } catch (...) {
        failed = true;
    }
    // The self test must come first, since the other two use members. The token differs if a newer
    // load or a choice began during the fetch, and this older answer must not overwrite it.
    if (!self || signedInUser() != user || m_refreshID != token)
        co_return;
    // Success without a row clears the settings. A failure keeps the settings on hand and shows a
    // message only if there are any.
    if (!failed) {
        setSettings(loaded);
        setErrorMessage(std::nullopt);
    } else if (m_settings) {
        setErrorMessage(refreshFailedMessage);
    }
}

void TranscriptionTestControls::choose(TranscriptionTestModel model, TranscriptionTestService::Input input)
{
    if (m_saving || !m_settings)
        return;
    if (input == TranscriptionTestService::Input::dictation && model == TranscriptionTestModel::soniox)
        return;
    // The change goes into a copy; m_settings keeps the old choice until the server answers, so a
    // failed save has nothing to undo.
    TranscriptionTestSettings copy = *m_settings;
    if (input == TranscriptionTestService::Input::dictation)
        copy.dictationModel = model;
    else
        copy.voiceNoteModel = model;
    // The new id makes a load still in flight drop its answer, and saving is set before the task
    // starts so that a second choice is ignored.
    m_refreshID = m_uuids.next();
    setSaving(true);
    setErrorMessage(std::nullopt);
    fireAndForget(save(copy, input), u"TranscriptionTestControls"_s);
}

QCoro::Task<> TranscriptionTestControls::save(TranscriptionTestSettings copy, TranscriptionTestService::Input input)
{
    QPointer<TranscriptionTestControls> self(this);
    std::optional<TranscriptionTestSettings> stored;
    try {
        // An exception leaves stored empty, which is the failure signal below.
        stored = co_await m_service.update(copy, input);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!stored) {
        setErrorMessage(saveFailedMessage);
        setSaving(false);
        co_return;
    }
    // The user may have changed or signed out during the save; the returned row is shown only to
    // the user it belongs to.
    if (signedInUser() == stored->userId)
        setSettings(stored);
    setSaving(false);
}

void TranscriptionTestControls::setSettings(std::optional<TranscriptionTestSettings> settings)
{
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
}

void TranscriptionTestControls::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT savingChanged();
}

void TranscriptionTestControls::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace quorvel
