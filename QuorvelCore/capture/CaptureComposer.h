#pragma once

#include "capture/CaptureAttachment.h"
#include "capture/CaptureMode.h"
#include "capture/CaptureResult.h"
#include "capture/SharedLinkSaver.h"
#include "editing/EntryManualEditService.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

class CaptureDocumentReading;
class CaptureImageTextExtracting;
class Clock;
class EntryDataStore;
class TaskDataStore;
class UuidSource;

// The model of the typed capture box: what it holds (up to 5 photos and 3 documents, or one link), the
// one error line and the progress line, and the save of a typed note, a task, a link or an attachment
// note. Lives on the user-interface thread; `isSubmitting` is the one exclusion: while a save runs every
// editing operation is refused silently and a second submit returns nothing.
// An attachment note (`AttachmentNoteSave.cpp`) reads the photos one by one ("Reading photo k of n…", then
// "Saving…") and uploads them one by one (a failed upload only drops that image), inserts the note as processing,
// then writes its metadata; a failed insert removes the uploads, a failed write deletes the note first. The save is
// a static coroutine holding the services it uses: it finishes after the composer is gone, telling its progress
// only while the composer exists. A failure nobody foresaw reads "something unexpected went wrong" in
// `failureReason`; its type goes to the log only.
class CaptureComposer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(QString progressLabel READ progressLabelText NOTIFY progressLabelChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    static constexpr int maxPhotos = 5;
    static constexpr int maxDocuments = 3;
    static constexpr int maxDocumentCharacters = 100000;

    // App-wide services: a save the user started finishes with them after the composer is gone.
    struct Collaborators
    {
        EntryDataStore &entryStore;
        TaskDataStore &taskStore;
        // Nothing when photos cannot be read.
        CaptureImageTextExtracting *imageTextExtractor = nullptr;
        const CaptureDocumentReading &documentReader;
        const Clock &clock;
        UuidSource &uuids;
        // The calendar whose day a typed task is due on.
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit CaptureComposer(Collaborators collaborators, QObject *parent = nullptr);
    ~CaptureComposer() override;

    CaptureMode mode() const { return m_mode; }
    void setMode(CaptureMode mode);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QList<CaptureAttachment> &attachments() const { return m_attachments; }
    const std::optional<QUrl> &link() const { return m_link; }
    bool isSubmitting() const { return m_isSubmitting; }
    const std::optional<QString> &progressLabel() const { return m_progressLabel; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message);

    QString trimmedText() const;
    bool canSubmit() const;

    bool addPhoto(const QByteArray &imageData, const QString &name);
    // Reads the document's text on a worker; false when refused (the reason is in errorMessage).
    QCoro::Task<bool> addDocument(QUrl file);
    void removeAttachment(const QUuid &id);
    // Called after every change of the field; true when a pasted link was pulled out of the text.
    bool textDidChange(const QString &oldText, const QString &newText);
    bool holdLink(const QUrl &url);
    void releaseLink();

    // Saves or routes the capture; nothing when nothing was saved (the reason is in errorMessage).
    QCoro::Task<std::optional<CaptureResult>> submit();
    // The attachment branch of submit.
    QCoro::Task<std::optional<CaptureResult>> submitAttachments();
    // Reads the photos, uploads them, inserts the note and attaches its metadata; a failure takes back
    // what was stored. Once started it finishes even when the composer is destroyed meanwhile: it holds
    // the services it uses and only reports its progress to the composer while there is one.
    QCoro::Task<CaptureResult> saveAttachmentNote(QUuid userId, QString text, QList<CaptureAttachment> attachments);

    // The box's line for any failure.
    static QString userMessage(const std::exception_ptr &error);
    // A short reason for any failure: its first line, at most 160 characters and "…".
    static QString failureReason(const std::exception_ptr &error);
    // The words for a failure to reach the server (refused, timed out, cut), also inside a note edit's
    // error; none for any other failure.
    static std::optional<QString> connectionReason(const std::exception_ptr &error);
    // The message inside an AI service error body, untrimmed.
    static std::optional<QString> aiErrorBodyMessage(const QString &body);
    // The first non-empty line of the typed text, at most 80 characters; "Untitled" when there is none.
    static QString noteTitle(const QString &text);

Q_SIGNALS:
    void modeChanged();
    void textChanged();
    void attachmentsChanged();
    void linkChanged();
    void isSubmittingChanged();
    void progressLabelChanged();
    void errorMessageChanged();

private:
    QString progressLabelText() const { return m_progressLabel.value_or(QString()); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void setSubmitting(bool submitting);
    void setProgressLabel(std::optional<QString> label);
    void setLink(std::optional<QUrl> link);
    void setAttachments(QList<CaptureAttachment> attachments);
    qsizetype countOf(CaptureAttachment::Kind kind) const;
    // Sets the linkHeld line when a link is held.
    bool refusedForHeldLink();
    void appendAttachment(CaptureAttachment attachment);

    // What an attachment save uses, copied into the save's own frame.
    struct AttachmentSave
    {
        EntryDataStore *entryStore;
        CaptureImageTextExtracting *imageTextExtractor;
        const Clock *clock;
        UuidSource *uuids;
        // The note's id.
        QUuid entryId;
        // Told the progress line while it exists.
        QPointer<CaptureComposer> composer;
    };
    // Arguments by value: the save outlives the composer that started it.
    static QCoro::Task<CaptureResult> runAttachmentSave(AttachmentSave save, QUuid userId, QString text,
                                                        QList<CaptureAttachment> attachments);
    static void reportProgress(const AttachmentSave &save, std::optional<QString> label);

    QCoro::Task<std::optional<CaptureResult>> submitLink(QUrl url);
    QCoro::Task<std::optional<CaptureResult>> submitTyped(CaptureMode mode, QString trimmed);
    QCoro::Task<CaptureResult> saveTypedNote(QString title, QString body);
    QCoro::Task<CaptureResult> saveTypedTask(QString text);
    // Best-effort removal of uploaded photos after a failed save.
    static QCoro::Task<> removeUploads(EntryDataStore *store, QStringList paths);

    EntryDataStore &m_entryStore;
    TaskDataStore &m_taskStore;
    CaptureImageTextExtracting *m_imageTextExtractor;
    const CaptureDocumentReading &m_documentReader;
    const Clock &m_clock;
    UuidSource &m_uuids;
    QTimeZone m_zone;
    // Typed notes are saved through its store.
    EntryManualEditService m_manualEdits;
    // Shared with a running link save, which keeps it after the composer is gone.
    std::shared_ptr<SharedLinkSaver> m_linkSaver;

    CaptureMode m_mode = CaptureMode::note;
    QString m_text;
    QList<CaptureAttachment> m_attachments;
    std::optional<QUrl> m_link;
    bool m_isSubmitting = false;
    std::optional<QString> m_progressLabel;
    std::optional<QString> m_errorMessage;
    // The link last given back to the text; consumed by the next text change.
    std::optional<QUrl> m_releasedLink;
    // The id a failed save chose, with what it saved: the same capture sent again keeps it, so a save
    // carried out whose answer was lost finds its own row instead of making a second one.
    std::optional<QPair<QString, QUuid>> m_unsentId;
    QUuid idFor(const QString &capture);
};

} // namespace quorvel
