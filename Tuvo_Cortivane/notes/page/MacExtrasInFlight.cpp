/*
 * Keeps, by note id, the extras being made, the running translations, the registered pages and one
 * waiting failure sentence. Start and finish calls update the first two and emit a signal for
 * listeners to reread them. A failure goes to the banner of a live page, or waits until
 * registerPage() returns and forgets it. Each page is a raw pointer beside a QPointer to its
 * object, and is called only while that object exists.
 */
#include "MacExtrasInFlight.h"

#include "ExtrasPage.h"

namespace quorvel {

MacExtrasInFlight::MacExtrasInFlight(QObject *parent)
    : QObject(parent)
{
}

MacExtrasInFlight::~MacExtrasInFlight() = default;

MacExtrasInFlight &MacExtrasInFlight::shared()
{
    // Created on first use and never deleted, so no destructor runs for it at exit.
    static MacExtrasInFlight *const instance = new MacExtrasInFlight;
    return *instance;
}

void MacExtrasInFlight::startMaking(ArtifactKind kind, const QUuid &entryId)
{
    QList<ArtifactKind> &kinds = m_making[entryId];
    if (kinds.contains(kind))
        return;
    kinds.append(kind);
    Q_EMIT makingChanged();
}

void MacExtrasInFlight::finishMaking(ArtifactKind kind, const QUuid &entryId)
{
    const auto it = m_making.find(entryId);
    if (it == m_making.end())
        return;
    it->removeAll(kind);
    // Dropping empty lists keeps only notes with work under way as keys.
    if (it->isEmpty())
        m_making.erase(it);
    Q_EMIT makingChanged();
}

bool MacExtrasInFlight::isMaking(ArtifactKind kind, const QUuid &entryId) const
{
    return m_making.value(entryId).contains(kind);
}

void MacExtrasInFlight::startTranslating(const QUuid &entryId)
{
    if (m_translating.contains(entryId))
        return;
    m_translating.insert(entryId);
    Q_EMIT translatingChanged();
}

void MacExtrasInFlight::finishTranslating(const QUuid &entryId)
{
    if (m_translating.remove(entryId))
        Q_EMIT translatingChanged();
}

std::optional<QString> MacExtrasInFlight::registerPage(ExtrasPage *page)
{
    if (!page || !page->pageObject())
        return std::nullopt;
    const QUuid entryId = page->pageEntryId();
    QList<WeakPage> kept;
    for (const WeakPage &entry : m_pages.value(entryId)) {
        // Removing the page before appending it moves a repeated registration to the end instead
        // of duplicating it.
        if (entry.isAlive() && entry.page != page)
            kept.append(entry);
    }
    kept.append(WeakPage{page->pageObject(), page});
    m_pages.insert(entryId, kept);
    const auto failure = m_unshownFailures.find(entryId);
    if (failure == m_unshownFailures.end())
        return std::nullopt;
    // Copied first, because erasing destroys the stored string.
    const QString sentence = *failure;
    m_unshownFailures.erase(failure);
    return sentence;
}

// Searches every note instead of asking the page for its id, which may have changed since
// registration. Dead pages are dropped along the way.
void MacExtrasInFlight::unregisterPage(ExtrasPage *page)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        QList<WeakPage> kept;
        for (const WeakPage &entry : *it) {
            if (entry.isAlive() && entry.page != page)
                kept.append(entry);
        }
        if (kept.isEmpty()) {
            it = m_pages.erase(it);
        } else {
            *it = kept;
            ++it;
        }
    }
}

ExtrasPage *MacExtrasInFlight::livePage(const QUuid &entryId) const
{
    const QList<WeakPage> pages = m_pages.value(entryId);
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        if (it->isAlive())
            return it->page;
    }
    return nullptr;
}

void MacExtrasInFlight::reportFailure(const QUuid &entryId, const QString &sentence)
{
    if (ExtrasPage *page = livePage(entryId)) {
        page->setTopBanner(sentence);
        return;
    }
    // Replaces any sentence already waiting, so the next page gets the latest failure.
    m_unshownFailures.insert(entryId, sentence);
}

std::optional<QString> MacExtrasInFlight::unshownFailure(const QUuid &entryId) const
{
    const auto it = m_unshownFailures.constFind(entryId);
    if (it == m_unshownFailures.cend())
        return std::nullopt;
    return *it;
}

} // namespace quorvel
