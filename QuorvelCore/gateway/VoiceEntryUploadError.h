/*
 * Couples each way a voice entry upload can fail with a fixed sentence, handed to the base class
 * along with the kind.
 */
#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class VoiceEntryUploadErrorKind { notAuthenticated, fileMissing, emptyTranscription };

// The voice-upload pipeline's own errors, raised by the gateway's suffixed audio upload as well.
class VoiceEntryUploadError : public KindedError<VoiceEntryUploadErrorKind>
{
public:
    explicit VoiceEntryUploadError(VoiceEntryUploadErrorKind kind = VoiceEntryUploadErrorKind::notAuthenticated)
        : KindedError(kind, sentence(kind))
    {
    }

    // Static because the constructor calls it before the base class exists.
    static QString sentence(VoiceEntryUploadErrorKind kind)
    {
        switch (kind) {
        case VoiceEntryUploadErrorKind::notAuthenticated:
            return QStringLiteral("Sign in to save voice entries.");
        case VoiceEntryUploadErrorKind::fileMissing:
            return QStringLiteral("The recording file is missing.");
        case VoiceEntryUploadErrorKind::emptyTranscription:
            return QStringLiteral("Transcription returned empty text.");
        }
        // Reached only for a value outside the enumerators; without a default case, compilers can
        // warn about a new kind lacking its sentence.
        return {};
    }
};

} // namespace quorvel
