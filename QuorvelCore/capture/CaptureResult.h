#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

namespace quorvel {

// What one successful submission of the capture box produced.
struct CaptureResult
{
    enum class Kind {
        note,           // a typed note saved as a finished note: entryId, title
        processingNote, // photos and files saved as a note the backend processes: entryId, attachmentCount
        task,           // the text saved as a task: taskId, title
        savedLink,      // the held link saved as a note the backend summarises: entryId, url
        ask,            // nothing saved; the question (title) is handed on
    };

    Kind kind = Kind::note;
    QUuid entryId;
    QUuid taskId;
    // The note's or the task's title, or the question of ask.
    QString title;
    int attachmentCount = 0;
    QUrl url;

    static CaptureResult note(QUuid entryId, QString title) { return {Kind::note, entryId, {}, std::move(title), 0, {}}; }
    static CaptureResult processingNote(QUuid entryId, int attachmentCount)
    {
        return {Kind::processingNote, entryId, {}, {}, attachmentCount, {}};
    }
    static CaptureResult task(QUuid taskId, QString title) { return {Kind::task, {}, taskId, std::move(title), 0, {}}; }
    static CaptureResult savedLink(QUuid entryId, QUrl url) { return {Kind::savedLink, entryId, {}, {}, 0, std::move(url)}; }
    static CaptureResult ask(QString question) { return {Kind::ask, {}, {}, std::move(question), 0, {}}; }

    friend bool operator==(const CaptureResult &, const CaptureResult &) = default;
};

} // namespace quorvel
