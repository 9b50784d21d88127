/*
 * Builds the user's sentence for a refused or failed capture once, at construction, and passes it
 * to the base class along with the kind.
 */
#include "capture/CaptureComposerError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The base is initialised before the members, so describe() reads name and reason before they are
// moved away.
CaptureComposerError::CaptureComposerError(CaptureComposerErrorKind kind, QString name, QString reason)
    : KindedError(kind, describe(kind, name, reason))
    , m_name(std::move(name))
    , m_reason(std::move(reason))
{
}

QString CaptureComposerError::describe(CaptureComposerErrorKind kind, const QString &name, const QString &reason)
{
    using K = CaptureComposerErrorKind;
    switch (kind) {
    case K::imageUnreadable: return u"Couldn't open "_s + name + u" as an image."_s;
    case K::documentUnsupported:
        return u"Can't read "_s + name + u". Supported files: "_s + supportedDocumentExtensions + u'.';
    case K::documentEmpty: return name + u" has no text to pull out — a scanned PDF needs OCR first."_s;
    case K::photoReadFailed: return u"Couldn't read "_s + name + u": "_s + reason;
    case K::saveFailed: return u"Couldn't save the note: "_s + reason;
    case K::notAuthenticated: return u"Sign in to capture."_s;
    case K::empty: return u"Nothing to save yet."_s;
    case K::imageTextExtractionUnavailable: return u"Image reading isn't available right now."_s;
    // The 5 here and the 3 below are written out; change them together with maxPhotos and
    // maxDocuments.
    case K::tooManyPhotos: return u"Up to 5 photos per note."_s;
    case K::tooManyDocuments: return u"Up to 3 files per note."_s;
    case K::linkHeld: return u"A link is saved on its own. Send it or remove it first."_s;
    case K::filesHeld: return u"A link is saved on its own. Send the files first, or remove them."_s;
    }
    // Each enumerator returns above, so only a value outside the enum gets here. A new kind needs
    // its own case, or it ends in this general line.
    return u"Couldn't save that."_s;
}

} // namespace quorvel
