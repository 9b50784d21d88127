/*
 * Backs the plus menu: what it offers is read from the page model on request, and a chosen item is
 * handed to one of that model's parts. Changes of the entry or of the extras under way are relayed
 * as contentChanged, so the menu reads its state again. The page pointer is the only state kept
 * here; without a page no extras are offered and the commands do nothing.
 */
#include "MacNotePlusMenuState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"

namespace quorvel {

MacNotePlusMenuState::MacNotePlusMenuState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacNotePlusMenuState::pageObject() const
{
    return m_page.data();
}

void MacNotePlusMenuState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged,
                                        &ChatDetailViewModel::extrasInFlightChanged},
                    &MacNotePlusMenuState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

std::pair<QString, QString> MacNotePlusMenuState::extraLabel(ArtifactKind kind)
{
    // With no default case, compilers can warn when a new kind is missing here. The return after
    // the switch gives two empty strings for a value outside the enumerators.
    switch (kind) {
    case ArtifactKind::linkedIn:
        return {QStringLiteral("LinkedIn post"), QStringLiteral("briefcase.fill")};
    case ArtifactKind::email:
        return {QStringLiteral("Email draft"), QStringLiteral("envelope.fill")};
    case ArtifactKind::listen:
        return {QStringLiteral("Listen"), QStringLiteral("headphones")};
    case ArtifactKind::handoff:
        return {QStringLiteral("Hand off"), QStringLiteral("paperplane")};
    }
    return {};
}

QStringList MacNotePlusMenuState::translationLanguages()
{
    return {QStringLiteral("English"), QStringLiteral("Bulgarian"), QStringLiteral("Spanish"),
            QStringLiteral("French"),  QStringLiteral("German"),    QStringLiteral("Italian"),
            QStringLiteral("Portuguese"), QStringLiteral("Japanese"), QStringLiteral("Chinese")};
}

bool MacNotePlusMenuState::canAddText() const
{
    return m_page && m_page->extras().canAddText();
}

QVariantList MacNotePlusMenuState::extras() const
{
    QVariantList list;
    if (!m_page)
        return list;
    // The items keep the order of availableExtras. The kind goes out through toString and comes
    // back through parseArtifactKind in generateExtra, so the two have to agree on the spelling.
    for (ArtifactKind kind : m_page->extras().availableExtras()) {
        const auto [title, symbol] = extraLabel(kind);
        list.append(QVariantMap{{QStringLiteral("kind"), toString(kind)},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("symbol"), symbol}});
    }
    return list;
}

bool MacNotePlusMenuState::translateEnabled() const
{
    return m_page && !m_page->isTranslating();
}

void MacNotePlusMenuState::addText()
{
    // The request is a counter, not a flag: going from 4 to 5 is a new value at each click,
    // whereas setting a flag that is already true would change nothing.
    if (m_page)
        m_page->composerState().setComposeTextRequest(m_page->composerState().composeTextRequest() + 1);
}

void MacNotePlusMenuState::generateExtra(const QString &kind)
{
    const std::optional<ArtifactKind> parsed = parseArtifactKind(kind);
    // Text that names no known kind parses to nothing and is ignored.
    if (m_page && parsed)
        m_page->extras().generateExtra(*parsed);
}

void MacNotePlusMenuState::translate(const QString &language)
{
    if (m_page)
        m_page->translation().translateSummary(language, false);
}

void MacNotePlusMenuState::translateOther()
{
    // No translation starts here; this only sets which sheet is active on the page.
    if (m_page)
        m_page->sheets().setActiveActionSheet(ChatDetailActionSheet::translateOther);
}

} // namespace quorvel
