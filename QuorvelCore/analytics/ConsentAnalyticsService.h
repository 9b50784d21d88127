#pragma once

#include "analytics/AnalyticsBootstrap.h"
#include "analytics/AnalyticsService.h"

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quorvel {

class AnalyticsClient;
class AnalyticsPrebuffer;
class Clock;
class Preferences;
struct BufferedItem;

// Product analytics only with the user's consent. The answer is "analytics_consent_granted" (missing:
// not answered yet, events wait in the pre-consent buffer; true: sent; false: dropped). Every event is
// first offered to the funnel, then trimmed to its allow-list. Unconfigured (no token) it sends and
// buffers nothing, but still keeps the consent answer.
class ConsentAnalyticsService final : public AnalyticsService
{
public:
    using ClientFactory = std::function<std::unique_ptr<AnalyticsClient>(const AnalyticsBootstrapSettings &)>;
    using FunnelHandoff = std::function<void(const QString &event, const QVariantMap &properties)>;

    struct Collaborators
    {
        Preferences &defaults;
        Clock &clock;
        AnalyticsPrebuffer &buffer;
        ClientFactory makeClient;
        FunnelHandoff funnel; // may be empty
    };

    inline static const QString consentKey = QStringLiteral("analytics_consent_granted");

    explicit ConsentAnalyticsService(Collaborators collaborators);
    ~ConsentAnalyticsService() override;

    static ConsentAnalyticsService &shared();

    // Starts the client once, when the settings carry a token and a server; opts in when consent was
    // given in an earlier run.
    void bootstrap(const AnalyticsBootstrapSettings &settings);
    bool isConfigured() const { return m_client != nullptr; }
    bool hasAnswered() const;
    bool hasConsent() const;
    // `distinctId`: the signed-in user's id in lower case, or none.
    void grantConsent(const std::optional<QString> &distinctId);
    void revokeConsent();
    const std::optional<QString> &pendingIdentity() const { return m_pendingIdentity; }
    // Sends the client's waiting batch; a small step for the end of the process. True when done.
    QCoro::Task<bool> flush();

    void identify(const QString &userId, const std::optional<QString> &name, const std::optional<QString> &email) override;
    void reset() override;
    void track(const QString &event, const QVariantMap &properties) override;
    void setPeopleProperties(const QVariantMap &properties) override;

    // Values as the client takes them: text, booleans, numbers and dates as they are, a UUID as its
    // upper-case text; anything else is dropped, never turned into its description.
    static QVariantMap clientProperties(const QVariantMap &properties);
    // "source_type", "has_audio" and "is_recording" (a voice note with audio that was not imported).
    static QVariantMap entryProperties(const QString &sourceType, bool hasAudio, const std::optional<QString> &fileName);

private:
    void sendReplayed(const QList<BufferedItem> &items);

    Preferences &m_defaults;
    Clock &m_clock;
    AnalyticsPrebuffer &m_buffer;
    ClientFactory m_makeClient;
    FunnelHandoff m_funnel;
    std::unique_ptr<AnalyticsClient> m_client;
    std::optional<QString> m_pendingIdentity;
};

} // namespace quorvel
