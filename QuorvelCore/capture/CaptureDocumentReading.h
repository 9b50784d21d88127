#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace quorvel {

// A document reader's own refusal (unsupported type, unreadable file); the capture box shows its
// sentence unchanged.
class DocumentTextError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// Pulls the plain text out of an attached document. The importer provides the real one; the capture
// composer only knows this face of it, so tests hand it a fake.
// The importer's `DocumentTextReader` implements it (the core cannot link the importer) and turns every other
// failure of a read (`ZipError`, a file that cannot be opened) into "Couldn't read <file name>.", the cause in the
// log.
class CaptureDocumentReading
{
public:
    virtual ~CaptureDocumentReading() = default;

    // Lower-case extensions it reads.
    virtual QSet<QString> supportedExtensions() const = 0;
    // Synchronous; throws DocumentTextError or the reader's other failures.
    virtual QString extractText(const QUrl &file) const = 0;
};

} // namespace quorvel
