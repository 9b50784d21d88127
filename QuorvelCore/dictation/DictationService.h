#pragma once

#include "dictation/DictationRecord.h"
#include "dictation/DictationResult.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class DictationError;
class SupabaseService;
class UuidSource;

// The dictation calls of the backend: the transcription function (an upload, a warm-up and a text
// request, each under its time limit) and the rows of "dictations" (reading the newest, deleting one,
// deleting all of the signed-in user). Lives on the UI thread; keeps nothing between calls.
// `transcribe` sends a `MultipartFormData` upload; the calls run under `withTimeout` on the gateway's clock, and
// `errorFrom` reads their failures.
class DictationService
{
public:
    static constexpr auto table = u"dictations";
    static constexpr auto function = u"transcribe-dictation";
    static constexpr auto vocabRevisionKey = u"dictationVocabRev";
    static constexpr double transcribeSeconds = 45;
    static constexpr double textSeconds = 20;
    static constexpr double warmUpSeconds = 8;

    struct Upload
    {
        QString audioFile;
        // The recording itself when the disk could not take it all (then sent in place of the file's bytes).
        QByteArray audio;
        qint64 durationMs = 0;
        std::optional<QString> appBundleId;
        std::optional<QString> appName;
        bool smartFormatting = true;
        std::optional<QString> source;
        QUuid dictationKey;
    };

    // `uuids` makes boundaries and warm-up keys; the time zone is the system's unless set.
    explicit DictationService(SupabaseService &gateway, UuidSource *uuids = nullptr);

    void setTimeZoneId(QString id) { m_timeZoneId = std::move(id); }

    // Sends the recording with its context as one multipart upload. Throws DictationError only:
    // notAuthenticated before reading anything when signed out, server("The recording file is missing.")
    // when the file cannot be read (and no audio came with the upload), network when 45 s pass.
    QCoro::Task<DictationResult> transcribe(Upload upload);
    // Wakes the function before a dictation needs it; never fails, sends nothing when signed out.
    QCoro::Task<> warmUp();
    // The same function over a text instead of audio. Throws DictationError.
    QCoro::Task<DictationResult> cleanUpText(QString text, std::optional<QString> appName, QString source, QUuid key);

    // Any failure of a dictation call as the user's DictationError.
    static DictationError errorFrom(std::exception_ptr error);

    // Built over the shared gateway on first use.
    static DictationService &shared();

    // The newest rows, newest first, without those that have no cleaned text. Which rows come back is the
    // backend's decision for the signed-in user. One undecodable row fails the read; the client's error
    // passes unchanged.
    QCoro::Task<QList<DictationRecord>> fetchRecent(int limit);
    // Neither delete touches the local history or the recent list.
    QCoro::Task<> deleteDictation(QUuid id);
    // Throws DictationError(notAuthenticated) when signed out, before anything is sent.
    QCoro::Task<> deleteAll();

private:
    QString timeZoneId() const;
    QString vocabRevision() const;

    QPointer<SupabaseService> m_gateway;
    UuidSource *m_uuids;
    QString m_timeZoneId;
};

} // namespace quorvel
