#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>


namespace quorvel {

enum class CaptureComposerErrorKind {
    imageUnreadable,
    documentUnsupported,
    documentEmpty,
    photoReadFailed,
    saveFailed,
    notAuthenticated,
    empty,
    imageTextExtractionUnavailable,
    tooManyPhotos,
    tooManyDocuments,
    linkHeld,
    filesHeld,
};

// Why a capture (typed note, held link, attachments) was refused or failed; what() is the user's line.
class CaptureComposerError : public KindedError<CaptureComposerErrorKind>
{
public:
    static CaptureComposerError notAuthenticated() { return CaptureComposerError(CaptureComposerErrorKind::notAuthenticated, {}, {}); }
    static CaptureComposerError saveFailed(QString reason)
    {
        return CaptureComposerError(CaptureComposerErrorKind::saveFailed, {}, std::move(reason));
    }
    static CaptureComposerError withoutPayload(CaptureComposerErrorKind kind) { return CaptureComposerError(kind, {}, {}); }
    // imageUnreadable, documentUnsupported, documentEmpty (name) and photoReadFailed (name, reason).
    static CaptureComposerError aboutFile(CaptureComposerErrorKind kind, QString name, QString reason = {})
    {
        return CaptureComposerError(kind, std::move(name), std::move(reason));
    }

    const QString &name() const { return m_name; }
    const QString &reason() const { return m_reason; }

    // The documents the importer reads, in the "Supported files" sentence.
    static inline const QString supportedDocumentExtensions = QStringLiteral("csv, docx, md, pdf, rtf, txt");

private:
    CaptureComposerError(CaptureComposerErrorKind kind, QString name, QString reason);
    static QString describe(CaptureComposerErrorKind kind, const QString &name, const QString &reason);

    QString m_name;
    QString m_reason;
};

} // namespace quorvel
