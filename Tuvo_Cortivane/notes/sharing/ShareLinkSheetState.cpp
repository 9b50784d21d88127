/*
 * Drives the public link sheet from three pieces of state: a loading flag, a working flag and the
 * link itself, from which the phase is derived. begin() resets them and starts the read; create()
 * and stop() check that their step is possible and then start a coroutine. Each coroutine
 * remembers the presentation number it started under and, after its wait, drops its result if that
 * number has moved on or the object is gone. Requests are not cancelled when the sheet closes;
 * their answers are ignored.
 */
#include "ShareLinkSheetState.h"

#include "NotePasteboard.h"
#include "SafeLinkOpener.h"

#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

const QString shareLinkTag = QStringLiteral("ShareLinkSheet");

} // namespace

ShareLinkSheetState::ShareLinkSheetState(QObject *parent)
    : ShareLinkSheetState(Services{}, parent)
{
}

ShareLinkSheetState::ShareLinkSheetState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Each service is filled in separately, so a caller can replace one and keep the rest, and
    // later code calls them without a null check. The shared objects are looked up when a default
    // runs, not during construction.
    if (!m_services.currentShare)
        m_services.currentShare = [](QUuid id) { return PublicShareService::shared().currentShare(id); };
    if (!m_services.createShare)
        m_services.createShare = [](QUuid id) { return PublicShareService::shared().createShare(id); };
    if (!m_services.revokeShare)
        m_services.revokeShare = [](QUuid id) { return PublicShareService::shared().revokeShare(id); };
    if (!m_services.copyText)
        m_services.copyText = [](const QString &text) { NotePasteboard::copyPlainText(text); };
    if (!m_services.openLink)
        m_services.openLink = [](const QUrl &url) { return SafeLinkOpener::shared().open(url); };
    if (!m_services.clock)
        m_services.clock = &Clock::system();
}

ShareLinkSheetState::~ShareLinkSheetState() = default;

QString ShareLinkSheetState::entryIdText() const
{
    return m_entryId.isNull() ? QString() : lowerText(m_entryId);
}

void ShareLinkSheetState::setEntryIdText(const QString &id)
{
    // Text that is not a UUID becomes the null id, which reads back as an empty string.
    setEntryId(QUuid::fromString(id));
}

void ShareLinkSheetState::setEntryId(QUuid id)
{
    if (id == m_entryId)
        return;
    // Changes the id alone. The link and phase stay as they were until begin(), so set the id
    // first for the read to use it.
    m_entryId = id;
    Q_EMIT changed();
}

ShareLinkSheetState::Phase ShareLinkSheetState::phase() const
{
    // Loading outranks the rest. The working flag then means creating while there is no link and
    // stopping while there is one, which is why stopSharing() keeps the link until the revoke has
    // succeeded.
    if (m_isLoading)
        return Phase::loading;
    if (!m_link)
        return m_isWorking ? Phase::creating : Phase::sharingOff;
    return m_isWorking ? Phase::stopping : Phase::linkActive;
}

QString ShareLinkSheetState::phaseName() const
{
    switch (phase()) {
    case Phase::loading:
        return QStringLiteral("loading");
    case Phase::sharingOff:
        return QStringLiteral("sharingOff");
    case Phase::creating:
        return QStringLiteral("creating");
    case Phase::linkActive:
        return QStringLiteral("linkActive");
    case Phase::stopping:
        return QStringLiteral("stopping");
    }
    return {};
}

QString ShareLinkSheetState::linkText() const
{
    return m_link ? m_link->url.toString(QUrl::FullyEncoded) : QString();
}

QString ShareLinkSheetState::expiryText(const QDateTime &expiresAt, const QString &locale)
{
    return QStringLiteral("Stops working on ") + DateCoding::CldrDateFormat::mediumDate(locale).format(expiresAt);
}

std::optional<QString> ShareLinkSheetState::expiryText() const
{
    // A link without an expiry date gets no line, the same as no link.
    if (!m_link || !m_link->expiresAt)
        return std::nullopt;
    const QString locale = m_services.locale.isEmpty() ? DateCoding::CldrDateFormat::currentLocaleId() : m_services.locale;
    return expiryText(*m_link->expiresAt, locale);
}

QCoro::Task<> ShareLinkSheetState::load()
{
    // The sheet may be destroyed during the wait, so members are touched afterwards only once this
    // pointer has been checked.
    QPointer<ShareLinkSheetState> self(this);
    const int presentation = m_presentation;
    // A copy in the coroutine keeps the callable alive through the wait, even if the object and
    // its services are destroyed.
    const auto read = m_services.currentShare;
    std::optional<ShareLinkInfo> link;
    std::exception_ptr failure;
    try {
        link = co_await read(m_entryId);
    } catch (...) {
        // The failure is stored rather than handled here, so a late error passes the same
        // presentation check as a late link.
        failure = std::current_exception();
    }
    // Bound to its presentation: a closed sheet takes nothing.
    if (!self || self->m_presentation != presentation)
        co_return;
    if (failure)
        m_error = failureDescription(failure);
    else
        m_link = std::move(link);
    // Cleared on failure too: the sheet then shows sharing as off, with the error set.
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> ShareLinkSheetState::createLink()
{
    QPointer<ShareLinkSheetState> self(this);
    const int presentation = m_presentation;
    const auto createShare = m_services.createShare;
    // Set before the wait, so another create() or stop() returns at its guard while the request is
    // pending.
    m_isWorking = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<ShareLinkInfo> link;
    std::exception_ptr failure;
    try {
        link = co_await createShare(m_entryId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A dropped answer leaves the working flag as it is; begin() clears it for the next
    // presentation.
    if (!self || self->m_presentation != presentation)
        co_return;
    if (failure)
        m_error = failureDescription(failure);
    else
        m_link = std::move(link);
    m_isWorking = false;
    Q_EMIT changed();
}

QCoro::Task<> ShareLinkSheetState::stopSharing()
{
    QPointer<ShareLinkSheetState> self(this);
    const int presentation = m_presentation;
    const auto revokeShare = m_services.revokeShare;
    m_isWorking = true;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await revokeShare(m_entryId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_presentation != presentation)
        co_return;
    if (failure) {
        // The link is kept when the revoke fails, so the phase returns to linkActive with the
        // error beside it.
        m_error = failureDescription(failure);
    } else {
        m_link.reset();
        // The copied mark goes with the link; left set, it would make copy() ignore a link created
        // right afterwards.
        m_didCopy = false;
        m_copyReset.reset();
    }
    m_isWorking = false;
    Q_EMIT changed();
}

void ShareLinkSheetState::begin()
{
    // Raised before load() starts, so the new read carries the new number. A read begun under 1
    // that answers when the counter is 2 is dropped.
    ++m_presentation;
    m_link.reset();
    m_isWorking = false;
    m_isLoading = true;
    m_didCopy = false;
    m_copyReset.reset();
    m_error.reset();
    Q_EMIT changed();
    fireAndForget(load(), shareLinkTag);
}

void ShareLinkSheetState::create()
{
    // The loading flag starts out true, so nothing can be created before a read has shown whether
    // a link already exists.
    if (m_isWorking || m_isLoading || m_link)
        return;
    fireAndForget(createLink(), shareLinkTag);
}

void ShareLinkSheetState::stop()
{
    // No loading test is needed, because begin() has cleared the link and it stays empty until the
    // read answers.
    if (m_isWorking || !m_link)
        return;
    fireAndForget(stopSharing(), shareLinkTag);
}

void ShareLinkSheetState::copy()
{
    // Repeated copies do not extend the mark: after a copy at 0 ms, another at 1000 ms is ignored
    // and the mark still ends at 1500 ms.
    if (!m_link || m_didCopy)
        return;
    m_services.copyText(linkText());
    m_didCopy = true;
    Q_EMIT changed();
    m_copyReset = m_services.clock->singleShot(copiedFor, [this] {
        m_didCopy = false;
        Q_EMIT changed();
    });
}

bool ShareLinkSheetState::openInBrowser()
{
    if (!m_link)
        return false;
    const QString scheme = m_link->url.scheme().toLower();
    // Any other scheme, such as mailto or file, is refused before the opener is called.
    if (scheme != u"https" && scheme != u"http")
        return false;
    return m_services.openLink(m_link->url);
}

} // namespace quorvel
