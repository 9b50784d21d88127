#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class VoiceAgentErrorKind { notConfigured, unsafeAddress, connectionFailed, notConnected, microphoneUnavailable };

// A failure of the voice-agent client; the sentence never carries a token or an address's query.
class VoiceAgentError : public KindedError<VoiceAgentErrorKind>
{
public:
    using KindedError::KindedError;
};

} // namespace quorvel
