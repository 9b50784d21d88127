#pragma once

#include "ai/TranscriptionTest.h"
#include "ai/TranscriptionTestService.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;
class UuidSource;

// The state of the settings block in which a user with a transcription_test_settings row picks the test
// model for dictation and for voice notes. Loads when shown, when the signed-in user changes and when
// the app becomes active; saves each choice at once. Every load and save takes a new `refreshID`, and a
// load applies its answer only while its token is still current. Main thread only.
class TranscriptionTestControls : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // For the view: the pickers' options in model order, the chosen ones as indexes (-1 without settings).
    Q_PROPERTY(QStringList modelLabels READ modelLabels CONSTANT)
    Q_PROPERTY(int dictationModelIndex READ dictationModelIndex NOTIFY settingsChanged)
    Q_PROPERTY(int voiceNoteModelIndex READ voiceNoteModelIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool showsLargeVoiceNoteNotice READ showsLargeVoiceNoteNotice NOTIFY settingsChanged)

public:
    enum class ScenePhase { active, inactive, background };
    Q_ENUM(ScenePhase)

    static inline const QString refreshFailedMessage =
        QStringLiteral("Couldn’t refresh the test settings. Reopen Settings to retry.");
    static inline const QString saveFailedMessage =
        QStringLiteral("Couldn’t save the model. Your previous choice is still active. Try again.");

    // No settings, not saving, no message and a fresh `refreshID`; `scenePhase` as the window reports it.
    TranscriptionTestControls(SupabaseService &supabase, ScenePhase scenePhase, UuidSource &uuids,
                              QObject *parent = nullptr);
    // What a settings page places: the shared gateway, an active scene, random ids.
    explicit TranscriptionTestControls(QObject *parent = nullptr);

    SupabaseService &supabase() const { return m_supabase; }
    ScenePhase scenePhase() const { return m_scenePhase; }
    const std::optional<TranscriptionTestSettings> &settings() const { return m_settings; }
    bool hasSettings() const { return m_settings.has_value(); }
    bool saving() const { return m_saving; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const QUuid &refreshID() const { return m_refreshID; }

    static QStringList modelLabels();
    int dictationModelIndex() const;
    int voiceNoteModelIndex() const;
    // GPT Transcribe for voice notes: large voice notes still go elsewhere.
    bool showsLargeVoiceNoteNotice() const;

    // The view appeared: load.
    Q_INVOKABLE void appear();
    // The pickers: the option at `index` of modelLabels for one setting.
    Q_INVOKABLE void chooseForDictation(int index);
    Q_INVOKABLE void chooseForVoiceNotes(int index);
    // Soniox is shown but not offered for dictation.
    Q_INVOKABLE bool isOfferedForDictation(int index) const;
    // The app became active (or not): the window's stand-in for the scene phase.
    Q_INVOKABLE void setApplicationActive(bool active);
    // A change to active starts a load.
    void setScenePhase(ScenePhase phase);
    // A picker's choice; ignored while saving, without settings, and for Soniox dictation.
    void choose(TranscriptionTestModel model, TranscriptionTestService::Input input);

    QCoro::Task<> load();

Q_SIGNALS:
    void settingsChanged();
    void savingChanged();
    void errorMessageChanged();

private:
    QCoro::Task<> save(TranscriptionTestSettings copy, TranscriptionTestService::Input input);
    static QCoro::Task<> loadGuarded(QPointer<TranscriptionTestControls> self);
    std::optional<QUuid> signedInUser() const;
    void setSettings(std::optional<TranscriptionTestSettings> settings);
    void setSaving(bool saving);
    void setErrorMessage(std::optional<QString> message);

    SupabaseService &m_supabase;
    ScenePhase m_scenePhase;
    std::optional<TranscriptionTestSettings> m_settings;
    bool m_saving = false;
    std::optional<QString> m_errorMessage;
    QUuid m_refreshID;
    UuidSource &m_uuids;
    TranscriptionTestService m_service;
};

} // namespace quorvel
