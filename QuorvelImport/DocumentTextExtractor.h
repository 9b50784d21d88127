#pragma once

#include "capture/CaptureDocumentReading.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

// Plain text out of an attached document, by its extension: PDF, plain text, Markdown, CSV, RTF and
// Word documents. Synchronous, stateless, any thread. A PDF without a text layer gives empty text, and its
// pages are read only until enough characters stand; plain text is UTF-8 with a byte-order mark or a
// Windows-1252 fallback; a Word file's paragraphs come from "word/document.xml" (at most 10,000,000 bytes,
// inflated in memory).
namespace DocumentTextExtractor {

enum class ExtractionErrorKind { unsupportedType, unreadable };

// The reader's own refusal; its sentence is shown to the user as it is.
class ExtractionError : public DocumentTextError
{
public:
    // `extension` lower-cased, empty for a file without one.
    static ExtractionError unsupportedType(const QString &extension);
    static ExtractionError unreadable(const QString &fileName);

    ExtractionErrorKind kind() const noexcept { return m_kind; }
    // The extension or the file name.
    const QString &subject() const noexcept { return m_subject; }
    const QString &message() const noexcept { return sentence(); }

private:
    ExtractionError(ExtractionErrorKind kind, QString subject, QString sentence);

    ExtractionErrorKind m_kind;
    QString m_subject;
};

// Plain-text files are read up to this many bytes and no further: a note keeps far less text, and a
// huge file must not fill the memory.
constexpr qint64 maxPlainTextBytes = 4 * 1024 * 1024;
// A PDF's pages are read until this much text is in hand; later pages are left unread.
constexpr qsizetype enoughPdfCharacters = 1'000'000;

// "pdf", "txt", "md", "csv", "rtf" and "docx".
const QSet<QString> &supportedExtensions();
QString mimeType(const QString &extension);
// The document's text trimmed at both ends; empty for a PDF without a text layer. Plain text stops at
// maxPlainTextBytes and a PDF after the page that brings enoughPdfCharacters. Reads the file: call it
// off the UI thread. Throws
// ExtractionError, ZipError (damaged or oversized Word documents) or FileReadError (an RTF file that
// cannot be read).
QString extract(const QUrl &file);

} // namespace DocumentTextExtractor

// The importer's reader as the capture composer sees it. Every failure to read a file it takes (a damaged,
// cut-off or oversized Word document, a file that cannot be opened) is the reader's own "Couldn't read
// <file name>."; what went wrong goes to the log.
class DocumentTextReader final : public CaptureDocumentReading
{
public:
    QSet<QString> supportedExtensions() const override { return DocumentTextExtractor::supportedExtensions(); }
    QString extractText(const QUrl &file) const override;
};

} // namespace quorvel
