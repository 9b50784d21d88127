// Runs the pending-capture uploader over a store against a "server" kept in a JSON file, and kills
// itself with SIGKILL at a chosen point: just before or just after the server applies a step.
//   capture-upload-crash-helper <store folder> <server file> <die at event, 0 = never>

#include "TaskRunner.h"

#include "capture/PendingCaptureStore.h"
#include "capture/PendingCaptureUploader.h"
#include "support/Clock.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <csignal>

using namespace quorvel;

namespace {

// Keeps its state in the file alone, so a second process carries on from what a killed one left.
// Each step calls event() once before it reads or changes that state and once after. With one
// capture and the steps taken in the order declared here, event 3 falls before the audio is stored
// and event 4 after it is stored but before the uploader learns its path.
class FileServerBackend final : public CaptureUploadBackend
{
public:
    FileServerBackend(QString stateFile, int dieAt)
        : m_stateFile(std::move(stateFile))
        , m_dieAt(dieAt)
    {
    }

    QCoro::Task<std::optional<QString>> entryStatus(QUuid id) override
    {
        event();
        const Json state = load();
        const std::string key = lowerText(id).toStdString();
        event();
        // Checked first because operator[] on a const Json must not be given a missing key.
        if (!state["rows"].contains(key))
            co_return std::nullopt;
        co_return std::optional<QString>(QString::fromStdString(state["rows"][key].get<std::string>()));
    }

    QCoro::Task<QString> uploadAudio(QString filePath, QUuid entryId) override
    {
        event();
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw QuorvelError(QStringLiteral("unreadable audio"));
        // The path depends only on the entry id, so a repeated upload replaces the same object:
        // uploads grows to 2 while objects keeps one member.
        const QString path = QStringLiteral("user/") + upperText(entryId) + QStringLiteral(".m4a");
        Json state = load();
        state["objects"][path.toStdString()] = file.readAll().toHex().toStdString();
        state["uploads"] = state.value("uploads", 0) + 1;
        store(state);
        event();
        co_return path;
    }

    QCoro::Task<> insertRow(PendingCaptureInsert insert) override
    {
        event();
        Json state = load();
        const std::string key = lowerText(insert.entryId).toStdString();
        if (!state["rows"].contains(key)) { // an existing row counts as success, never as a second note
            state["rows"][key] = "processing";
            state["rowsCreated"] = state.value("rowsCreated", 0) + 1;
            state["rowAudio"][key] = insert.audioPath.toStdString();
        }
        store(state);
        event();
        co_return;
    }

    QCoro::Task<> requestTranscription(QString storagePath, QUuid entryId) override
    {
        event();
        Json state = load();
        const std::string key = lowerText(entryId).toStdString();
        // Also counts a request whose audio object is missing, not only one without a row.
        if (!state["rows"].contains(key) || !state["objects"].contains(storagePath.toStdString()))
            state["transcriptionsWithoutRow"] = state.value("transcriptionsWithoutRow", 0) + 1;
        state["transcriptions"] = state.value("transcriptions", 0) + 1;
        store(state);
        event();
        co_return;
    }

private:
    void event()
    {
        // The count is raised before the comparison and so starts at 1, which is why 0 matches no
        // event. SIGKILL cannot be caught: no destructor runs and nothing is flushed, so only what
        // is already written survives.
        if (++m_events == m_dieAt)
            std::raise(SIGKILL);
    }

    Json load() const
    {
        QFile file(m_stateFile);
        // Before the first store() there is no file. The three empty objects let the lookups above
        // work on that state too.
        if (!file.open(QIODevice::ReadOnly))
            return Json{{"rows", Json::object()}, {"objects", Json::object()}, {"rowAudio", Json::object()}};
        return parseJson(file.readAll());
    }

    void store(const Json &state) const
    {
        // QSaveFile writes to a temporary file and puts it in place at commit, so a reader does
        // not meet a half-written state.
        QSaveFile file(m_stateFile);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(state.dump()));
        file.commit();
    }

    QString m_stateFile;
    int m_dieAt;
    int m_events = 0;
};

} // namespace

// Exits with 2 for a wrong number of arguments, 1 when a capture did not end as uploaded, and 0
// otherwise, also for an empty store. The one server object serves all captures, so events are
// counted across them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const PendingCaptureStore captures(args[1]);
    FileServerBackend server(args[2], args[3].toInt());
    PendingCaptureUploader uploader(captures, server, Clock::system());
    int failures = 0;
    for (const PendingCapture &capture : captures.all()) {
        const PendingCaptureUploader::Outcome outcome = test::runTask(uploader.run(capture));
        if (outcome.kind != PendingCaptureUploader::Outcome::Case::uploaded)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
