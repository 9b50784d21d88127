/*
 * Gates product analytics on the stored consent answer. track and setPeopleProperties trim their
 * input by the allow-list, then hold it in the buffer while the question is open, pass it to the
 * client after a yes, or let it fall after a no. bootstrap creates that client, and without one
 * both return before they touch the buffer. grantConsent drains the buffer through sendReplayed,
 * which applies the same trimming and type filter as a live call. The answer is read from the
 * preferences on every call, so a change counts from the next call on.
 */
#include "analytics/ConsentAnalyticsService.h"

#include "analytics/AnalyticsAllowList.h"
#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsPrebuffer.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/UuidText.h"

#include <QtCore/QUuid>

#include <QCoroTask>

namespace quorvel {
namespace {

const Logger &analyticsLog()
{
    static const Logger logger(QStringLiteral("Analytics"));
    return logger;
}

} // namespace

ConsentAnalyticsService::ConsentAnalyticsService(Collaborators collaborators)
    : m_defaults(collaborators.defaults)
    , m_clock(collaborators.clock)
    , m_buffer(collaborators.buffer)
    , m_makeClient(std::move(collaborators.makeClient))
    , m_funnel(std::move(collaborators.funnel))
{
}

ConsentAnalyticsService::~ConsentAnalyticsService() = default;

void ConsentAnalyticsService::bootstrap(const AnalyticsBootstrapSettings &settings)
{
    // A repeated call ends here, so a running client is never replaced. If the factory returns
    // null, m_client stays empty and a later call may try again.
    if (m_client || settings.token.isEmpty() || settings.serverUrl.isEmpty())
        return;
    m_client = m_makeClient(settings);
    if (!m_client)
        return;
    if (hasConsent())
        m_client->optIn(std::nullopt);
}

bool ConsentAnalyticsService::hasAnswered() const
{
    return m_defaults.boolValue(consentKey).has_value();
}

bool ConsentAnalyticsService::hasConsent() const
{
    return m_defaults.boolValue(consentKey).value_or(false);
}

// The order matters. The answer is stored first because sendReplayed checks it, and opt-in and
// identify run before the replay so that the client knows the user when the held items arrive.
void ConsentAnalyticsService::grantConsent(const std::optional<QString> &distinctId)
{
    m_defaults.setBool(consentKey, true);
    if (!m_client)
        return;
    m_client->optIn(distinctId);
    if (m_pendingIdentity)
        m_client->identify(*m_pendingIdentity);
    m_buffer.replay([this](const QList<BufferedItem> &items) { sendReplayed(items); });
    analyticsLog().info(u"✅", u"Consent granted — tracking enabled");
}

// Storing the answer first makes a replay that is still reading its file stop in sendReplayed. The
// buffer is removed before the client check, so held items go even when no client exists.
void ConsentAnalyticsService::revokeConsent()
{
    m_defaults.setBool(consentKey, false);
    m_buffer.remove();
    if (!m_client)
        return;
    m_client->optOut();
    analyticsLog().info(u"🚫", u"Consent revoked — tracking disabled");
}

QCoro::Task<bool> ConsentAnalyticsService::flush()
{
    if (m_client)
        co_await m_client->flush();
    co_return true;
}

void ConsentAnalyticsService::sendReplayed(const QList<BufferedItem> &items)
{
    // Consent may have been taken back while the file was read.
    if (!m_client || !hasConsent())
        return;
    for (const BufferedItem &item : items) {
        QVariantMap properties = item.properties();
        if (item.kind == BufferedItem::Kind::people) {
            m_client->setPeople(clientProperties(AnalyticsAllowList::peopleProperties(properties)));
            continue;
        }
        // Items were trimmed when they were stored, but they are trimmed again here so that the
        // allow-list in force at sending time decides.
        properties = AnalyticsAllowList::eventProperties(item.name, properties);
        if (!AnalyticsAllowList::isCatalogueEvent(item.name))
            continue;
        // Both marks are added after the trimming, so they need no entry in the allow-list. The
        // time is written in UTC: an item held at 14:00 in a +02:00 zone reads 12:00 with a Z.
        properties.insert(QStringLiteral("replayed_from_buffer"), true);
        properties.insert(QStringLiteral("original_timestamp"), item.timestamp.toUTC().toString(Qt::ISODate));
        m_client->track(item.name, clientProperties(properties));
    }
    analyticsLog().info(u"📊", QStringLiteral("Flushed %1 pre-consent event(s)").arg(items.size()));
}

void ConsentAnalyticsService::identify(const QString &userId, const std::optional<QString> &, const std::optional<QString> &)
{
    // Name and e-mail never go to analytics: the profile carries first-use dates only.
    m_pendingIdentity = userId;
    // Without consent the id just waits in m_pendingIdentity until grantConsent passes it on or
    // reset clears it.
    if (m_client && hasConsent())
        m_client->identify(userId);
}

void ConsentAnalyticsService::reset()
{
    m_pendingIdentity.reset();
    if (m_client)
        m_client->reset();
}

void ConsentAnalyticsService::track(const QString &event, const QVariantMap &properties)
{
    // The hand-off comes before the client and consent checks, so it happens whatever they decide,
    // and it gets the properties as the caller gave them.
    if (m_funnel)
        m_funnel(event, properties);
    if (!m_client)
        return;
    if (!AnalyticsAllowList::isCatalogueEvent(event)) {
        AnalyticsAllowList::eventProperties(event, properties); // logs the drop by name
        return;
    }
    const QVariantMap allowed = AnalyticsAllowList::eventProperties(event, properties);
    // Tests for an answer, not for consent: a stored no must not fill the buffer. The item takes
    // the clock's time now, which sendReplayed later reports as the original timestamp.
    if (!hasAnswered()) {
        m_buffer.append(BufferedItem::make(BufferedItem::Kind::event, event, allowed, m_clock.now()));
        return;
    }
    if (hasConsent())
        m_client->track(event, clientProperties(allowed));
}

void ConsentAnalyticsService::setPeopleProperties(const QVariantMap &properties)
{
    if (!m_client)
        return;
    const QVariantMap allowed = AnalyticsAllowList::peopleProperties(properties);
    if (!hasAnswered()) {
        m_buffer.append(BufferedItem::make(BufferedItem::Kind::people, QString(), allowed, m_clock.now()));
        return;
    }
    if (hasConsent())
        m_client->setPeople(clientProperties(allowed));
}

// Filters by the variant's stored type without trying to convert, so a list, a map or an invalid
// variant is left out. The warning names the key and not the value.
QVariantMap ConsentAnalyticsService::clientProperties(const QVariantMap &properties)
{
    QVariantMap converted;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        switch (it.value().typeId()) {
        case QMetaType::QString:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QDateTime:
            converted.insert(it.key(), it.value());
            break;
        case QMetaType::QUuid:
            converted.insert(it.key(), upperText(it.value().toUuid()));
            break;
        default:
            analyticsLog().warning(u"🚫", QStringLiteral("Dropped a property of an unsupported type: ") + it.key());
            break;
        }
    }
    return converted;
}

QVariantMap ConsentAnalyticsService::entryProperties(const QString &sourceType, bool hasAudio,
                                                     const std::optional<QString> &fileName)
{
    // A missing file name counts as not imported: voice with audio and no name gives true, while
    // voice with audio and "imported_audio_1.m4a" gives false.
    const bool isRecording = sourceType == QStringLiteral("voice") && hasAudio
        && (!fileName || !fileName->startsWith(QStringLiteral("imported_audio_")));
    return {{QStringLiteral("source_type"), sourceType}, {QStringLiteral("has_audio"), hasAudio},
            {QStringLiteral("is_recording"), isRecording}};
}

} // namespace quorvel
