#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class VoiceEntryUploadErrorKind { notAuthenticated };

// The voice-upload pipeline's own errors, raised by the gateway's suffixed audio upload as well.
class VoiceEntryUploadError : public KindedError<VoiceEntryUploadErrorKind>
{
public:
    explicit VoiceEntryUploadError(VoiceEntryUploadErrorKind kind = VoiceEntryUploadErrorKind::notAuthenticated)
        : KindedError(kind, QStringLiteral("Sign in to save voice entries."))
    {
    }
};

} // namespace quorvel
