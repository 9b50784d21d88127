#pragma once

#include "SignedInGatewayFixture.h"

#include "ai/OpenAIService.h"
#include "support/UuidSource.h"

namespace quorvel::test {

// An AI client over a signed-in gateway on the backend double, in virtual time, with sequential ids.
class AIServiceTest : public SignedInGatewayTest
{
public:
    // The signed-in session's access token, as the operations read it.
    static inline const QString sessionToken = QStringLiteral("access-secret-1");

    // A status-200 chat completion whose first choice says `content`.
    static ScriptedReply chatAnswer(const std::string &content)
    {
        return ScriptedReply::json(
            200, {{"id", "chatcmpl-1"},
                  {"object", "chat.completion"},
                  {"choices", nlohmann::ordered_json::array({{{"index", 0},
                                                              {"message", {{"role", "assistant"}, {"content", content}}},
                                                              {"finish_reason", "stop"}}})},
                  {"usage", {{"prompt_tokens", 12}, {"completion_tokens", 5}}}});
    }

protected:
    static inline const QByteArray chatPath = "/functions/v1/ai-proxy/chat/completions";

    explicit AIServiceTest(TranscriptionLimits limits = {})
        : ai(OpenAIService::Collaborators{service, clock, uuids, {}, limits})
    {
        signIn();
    }

    QList<RecordedRequest> chatRequests() const { return backend.requestsTo("POST", chatPath); }

    SequentialUuidSource uuids;
    OpenAIService ai;
};

} // namespace quorvel::test
