/*
 * Each setter stores its value first and then emits the page's matching signal, so a directly
 * connected slot already reads the new value through the getter. Showing and clearing use the same
 * setter: an empty optional means nothing is shown.
 */
#include "ChatDetailSheets.h"

#include "ChatDetailViewModel.h"

#include <QtCore/QUuid>

namespace quorvel {

ChatDetailSheets::ChatDetailSheets(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailSheets::setActiveActionSheet(std::optional<ChatDetailActionSheet> sheet)
{
    m_activeActionSheet = sheet;
    Q_EMIT m_page.activeActionSheetChanged();
}

void ChatDetailSheets::setDeleteConfirmShowing(bool showing)
{
    m_deleteConfirmShowing = showing;
    Q_EMIT m_page.deleteConfirmShowingChanged();
}

void ChatDetailSheets::setTopBanner(const std::optional<QString> &banner)
{
    m_topBanner = banner;
    Q_EMIT m_page.topBannerChanged();
}

void ChatDetailSheets::setPageToast(std::optional<ChatDetailPageToast> toast)
{
    m_pageToast = std::move(toast);
    Q_EMIT m_page.pageToastChanged();
}

void ChatDetailSheets::showPageToast(const QString &text)
{
    // The fresh id makes this toast unequal to the one before it, even when both carry the same
    // text.
    setPageToast(ChatDetailPageToast{QUuid::createUuid(), text});
}

// Only records the flag; it neither starts nor stops the work, so whoever sets it true has to set
// it false again on every way out.
void ChatDetailSheets::setIsDeleting(bool deleting)
{
    m_isDeleting = deleting;
    Q_EMIT m_page.isDeletingChanged();
}

void ChatDetailSheets::setIsRegeneratingSummary(bool regenerating)
{
    m_isRegeneratingSummary = regenerating;
    Q_EMIT m_page.isRegeneratingSummaryChanged();
}

void ChatDetailSheets::setIsRegeneratingTranscription(bool regenerating)
{
    m_isRegeneratingTranscription = regenerating;
    Q_EMIT m_page.isRegeneratingTranscriptionChanged();
}

void ChatDetailSheets::setIsRetrying(bool retrying)
{
    m_isRetrying = retrying;
    Q_EMIT m_page.isRetryingChanged();
}

} // namespace quorvel
