#include "MeetingRemux.h"

#include "EngineError.h"
#include "audio/AudioInput.h"
#include "audio/AudioRemux.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <qcoro/qcorofuture.h>

namespace quorvel::MeetingRemux {

namespace {

// The conversion's failure, or nothing when it worked; exceptions do not cross the worker thread.
struct RemuxOutcome
{
    QString path;
    std::exception_ptr error;
};

RemuxOutcome remuxReporting(const QString &workingFile)
{
    RemuxOutcome outcome;
    try {
        outcome.path = remux(workingFile);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

} // namespace

QString outputPath(const QString &workingFile)
{
    const QFileInfo info(workingFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
}

QString remux(const QString &workingFile)
{
    const QString output = outputPath(workingFile);
    // Already an m4a: deleting "the output" first would delete the recording itself.
    if (QFileInfo(output) == QFileInfo(workingFile))
        return output;
    try {
        AudioRemux::copyStream(workingFile, output);
        return output;
    } catch (const AudioError &) {
        // The copy removed its partial output; encode the audio anew instead.
    }
    try {
        AudioRemux::reencode(workingFile, output, reencodeBitRate);
    } catch (const QuorvelError &error) {
        throw EngineError::remuxFailed(error.sentence().isEmpty() ? QStringLiteral("export failed") : error.sentence());
    } catch (const std::exception &) {
        throw EngineError::remuxFailed(QStringLiteral("export failed"));
    }
    return output;
}

QCoro::Task<QString> remuxInBackground(QString workingFile)
{
    QFuture<RemuxOutcome> converting = QtConcurrent::run(&remuxReporting, workingFile);
    const RemuxOutcome outcome = co_await std::move(converting);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.path;
}

} // namespace quorvel::MeetingRemux
