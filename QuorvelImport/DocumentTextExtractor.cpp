/*
 * Turns a document file into trimmed plain text. The lower-cased suffix is checked against the
 * supported set and then picks one path: page by page for PDF, the RTF and Word parsers for
 * theirs, and a decoder with fallbacks for the rest. Failures travel as exceptions. The reader
 * class at the end wraps the extraction, passes on errors that already carry a sentence for the
 * user, and logs others before replacing them with the "unreadable" one.
 */
#include "DocumentTextExtractor.h"

#include "PdfDocument.h"
#include "PdfLimits.h"
#include "PdfObjectNumbers.h"

#include "DocxText.h"
#include "RtfText.h"
#include "ZipReader.h"

#include "support/FileReadError.h"
#include "support/Logger.h"
#include "support/TextRules.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::DocumentTextExtractor {

ExtractionError::ExtractionError(ExtractionErrorKind kind, QString subject, QString sentence)
    : DocumentTextError(std::move(sentence))
    , m_kind(kind)
    , m_subject(std::move(subject))
{
}

// The extension "pages" gives the sentence "".pages" files aren't supported.", with the inner pair
// of quotes around the dotted extension.
ExtractionError ExtractionError::unsupportedType(const QString &extension)
{
    return ExtractionError(ExtractionErrorKind::unsupportedType, extension,
                           u"\"."_s + extension + u"\" files aren't supported."_s);
}

ExtractionError ExtractionError::unreadable(const QString &fileName)
{
    return ExtractionError(ExtractionErrorKind::unreadable, fileName, u"Couldn't read "_s + fileName + u'.');
}

const QSet<QString> &supportedExtensions()
{
    static const QSet<QString> extensions = {u"pdf"_s, u"txt"_s, u"md"_s, u"csv"_s, u"rtf"_s, u"docx"_s};
    return extensions;
}

// Lower-cases its argument itself, so "PDF" and "pdf" agree; an unlisted or empty extension gets
// the generic binary type.
QString mimeType(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower == u"pdf")
        return u"application/pdf"_s;
    if (lower == u"txt")
        return u"text/plain"_s;
    if (lower == u"md")
        return u"text/markdown"_s;
    if (lower == u"csv")
        return u"text/csv"_s;
    if (lower == u"rtf")
        return u"application/rtf"_s;
    if (lower == u"docx")
        return u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
    return u"application/octet-stream"_s;
}

namespace {

QString pdfText(const QString &path, const QString &name)
{
    // The plausibility check comes before loading: a file that fails it is never handed to
    // PdfDocument.
    if (!pdfobjectnumbers::plausibleFile(path))
        throw ExtractionError::unreadable(name);
    const std::unique_ptr<PdfDocument> document = PdfDocument::load(path);
    if (!document || document->isLocked())
        throw ExtractionError::unreadable(name);
    QStringList pages;
    qsizetype characters = 0;
    // The clock starts after the document has loaded, so the budget covers reading the pages and
    // not the load itself.
    const QVariant deadline = pdflimits::deadlineAfter(pdflimits::workBudget);
    const int pageCount = std::min(document->pageCount(), pdflimits::maxPages);
    // The count is tested before a page is fetched: with pages of 600,000 characters, two are read
    // and the third is not.
    for (int index = 0; index < pageCount && characters < enoughPdfCharacters; ++index) {
        const std::unique_ptr<PdfPage> page = document->page(index);
        // A page that cannot be had is skipped, and the rest of the document is still read.
        if (!page)
            continue;
        pages.append(page->text());
        characters += pages.last().size();
        // A document that takes this long is not read on: its text counts as none.
        if (pdflimits::isPast(deadline)) {
            // The pages gathered so far are dropped as well. The deadline is looked at after a
            // page's text has been taken, so one slow page can run past it before the loop stops.
            Logger(u"DocumentText"_s).warning(u"⚠️"_s, u"A PDF took too long to read; its text is left out."_s);
            return {};
        }
    }
    return pages.join(u'\n');
}

// UTF-8 first; text that is not valid UTF-8 is read by its byte-order mark, else as Windows-1252
// (the usual encoding of such files), whose decoding never fails.
QString plainFileText(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExtractionError::unreadable(name);
    const QByteArray bytes = file.read(maxPlainTextBytes);
    if (file.error() != QFileDevice::NoError)
        throw ExtractionError::unreadable(name);
    // A file cut at the cap may end inside a character; that character is dropped, not taken as a sign
    // of another encoding.
    const bool cut = !file.atEnd();
    // Stateless decoding reports an incomplete sequence at the end as an error, which is right for
    // a whole file. The default mode holds such a tail back without an error, which is what a file
    // cut at the cap needs.
    const QStringConverter::Flags decoding = cut ? QStringConverter::Flag::Default : QStringConverter::Flag::Stateless;
    QStringDecoder utf8(QStringConverter::Utf8, decoding);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // UTF-16 text with a byte-order mark typically arrives here, since its FF FE or FE FF bytes
    // are not valid UTF-8.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder byMark(*marked, decoding);
        text = byMark.decode(bytes);
        if (!byMark.hasError())
            return text;
    }
    // Qt may be built without this named codec; Latin-1 is built in and differs only in the bytes
    // 80 to 9F. Either way the byte E9 becomes "é".
    QStringDecoder windows("windows-1252");
    if (!windows.isValid())
        windows = QStringDecoder(QStringConverter::Latin1);
    text = windows.decode(bytes);
    if (windows.hasError())
        throw ExtractionError::unreadable(name);
    return text;
}

QString rtfText(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError();
    const std::optional<QString> text = RtfText::plainText(file.readAll());
    if (!text)
        throw ExtractionError::unreadable(name);
    return *text;
}

} // namespace

// A URL that is not a local file gives an empty path, hence an empty extension, and is refused as
// an unsupported type.
QString extract(const QUrl &file)
{
    const QString path = file.toLocalFile();
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the part after the last dot counts: "notes.backup.TXT" is read as "txt".
    const QString extension = info.suffix().toLower();
    if (!supportedExtensions().contains(extension))
        throw ExtractionError::unsupportedType(extension);
    // The last branch takes "txt", "md" and "csv". An extension added to the supported set without
    // a branch of its own would also be decoded as plain text there.
    QString text;
    if (extension == u"pdf")
        text = pdfText(path, name);
    else if (extension == u"rtf")
        text = rtfText(path, name);
    else if (extension == u"docx")
        text = DocxText::text(path);
    else
        text = plainFileText(path, name);
    return trimmedWhitespaceAndNewlines(text);
}

} // namespace quorvel::DocumentTextExtractor

namespace quorvel {

namespace {

QString zipFailureText(const ZipError &error)
{
    switch (error.kind()) {
    case ZipErrorKind::unsupportedMethod: return u"a member packed with method %1"_s.arg(error.method());
    case ZipErrorKind::notAZip: return u"not a ZIP archive"_s;
    case ZipErrorKind::corrupt: return u"a damaged ZIP archive"_s;
    case ZipErrorKind::zip64Unsupported: return u"a zip64 archive"_s;
    case ZipErrorKind::tooLarge: return u"a member larger than the limit"_s;
    }
    // Reached only for a kind outside the cases above.
    return u"a ZIP error"_s;
}

} // namespace

QString DocumentTextReader::extractText(const QUrl &file) const
{
    const QString name = QFileInfo(file.toLocalFile()).fileName();
    const Logger log(u"DocumentText"_s);
    try {
        return DocumentTextExtractor::extract(file);
    } catch (const DocumentTextError &) {
        // Rethrown unchanged so that its own sentence, such as the one for an unsupported type,
        // reaches the caller. The handlers below log instead and fall through to the throw at the
        // end.
        throw;
    } catch (const ZipError &zip) {
        log.warning(u"⚠️"_s, u"A Word document could not be read: "_s + zipFailureText(zip));
    } catch (const std::exception &other) {
        log.warning(u"⚠️"_s, u"A document could not be read: "_s + QString::fromUtf8(other.what()));
    }
    throw DocumentTextExtractor::ExtractionError::unreadable(name);
}

} // namespace quorvel
