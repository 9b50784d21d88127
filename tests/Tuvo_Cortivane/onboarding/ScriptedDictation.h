#pragma once

#include "dictation/DictationCoordinator.h"
#include "preferences/InMemoryPreferences.h"
#include "support/UuidSource.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

namespace quorvel::test {

// Records at once into a small file; the test sets how long it "recorded".
class InstantRecorder final : public DictationRecorder
{
public:
    explicit InstantRecorder(QString folder) : m_folder(std::move(folder)) {}
    QCoro::Task<> startRecording() override
    {
        // The name is fixed, so a new take overwrites the one before it.
        file = m_folder + QStringLiteral("/take.m4a");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("audio");
        co_return;
    }
    QCoro::Task<QString> stopRecording() override { co_return file; }
    void cancelRecording() override { QFile::remove(file); }
    double recordingDuration() const override { return duration; }
    QString currentFile() const override { return file; }
    bool isPermissionDenied(std::exception_ptr) const override { return false; }

    double duration = 0;
    QString file;

private:
    QString m_folder;
};

// The app's dictation coordinator over a scripted transcription; `inserts` stands for the window in front.
struct ScriptedDictation
{
    explicit ScriptedDictation(Clock &clock)
    {
        DictationCoordinator::Services services;
        services.recorder = &recorder;
        // The upload is ignored. Both fields are read when the call comes, so a test can change
        // them between takes.
        services.transcribe = [this](DictationService::Upload) -> QCoro::Task<DictationResult> {
            DictationResult result;
            // An empty transcript is the coordinator's "nothing heard".
            result.rawText = nothingHeard ? QString() : spoken;
            result.text = result.rawText;
            co_return result;
        };
        services.insert = [this](QString text, std::optional<qint32>, bool) -> QCoro::Task<DictationInsertOutcome> {
            inserts.append(text);
            co_return DictationInsertOutcome::paste();
        };
        services.isAuthenticated = [] { return true; };
        services.captureBusy = [] { return false; };
        services.frontmostApp = [] {
            return std::optional(DictationCoordinator::TargetApp{77, QStringLiteral("xterm"), QStringLiteral("XTerm"), {}});
        };
        // Makes up a new id on each call, so two calls do not agree on the user.
        services.currentUserId = [] { return std::optional(QUuid::createUuid()); };
        services.dictationFolder = folder.path();
        services.preferences = &preferences;
        services.clock = &clock;
        services.uuids = &uuids;
        coordinator.configure(std::move(services));
    }

    // Member order matters: the recorder's initializer needs the folder's path, and the
    // coordinator, declared after everything its services point to, is destroyed before them.
    QTemporaryDir folder;
    InMemoryPreferences preferences;
    SequentialUuidSource uuids;
    InstantRecorder recorder{folder.path()};
    DictationCoordinator coordinator;
    QString spoken = QStringLiteral("Practice words");
    bool nothingHeard = false;
    QStringList inserts;
};

} // namespace quorvel::test
