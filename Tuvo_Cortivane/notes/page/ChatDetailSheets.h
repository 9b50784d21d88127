#pragma once

#include "ChatDetailTypes.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// What one note page shows over itself: the sheet it presents, the delete question, the banner at its top
// and the passing toast, with the long actions those wait on (deleting, regenerating the summary or the
// transcript, retrying a failed note). Called by the page's header, more menu, tabs and state and by the
// rest of the page model; every assignment is announced through the page's signal of the same name
// (`activeActionSheetChanged`, `topBannerChanged`, `pageToastChanged`, …), also when the value is the same.
class ChatDetailSheets
{
public:
    explicit ChatDetailSheets(ChatDetailViewModel &page);

    const std::optional<ChatDetailActionSheet> &activeActionSheet() const { return m_activeActionSheet; }
    void setActiveActionSheet(std::optional<ChatDetailActionSheet> sheet);
    bool deleteConfirmShowing() const { return m_deleteConfirmShowing; }
    void setDeleteConfirmShowing(bool showing);
    const std::optional<QString> &topBanner() const { return m_topBanner; }
    void setTopBanner(const std::optional<QString> &banner);
    const std::optional<ChatDetailPageToast> &pageToast() const { return m_pageToast; }
    void setPageToast(std::optional<ChatDetailPageToast> toast);
    // A new toast each time, so the same words show again.
    void showPageToast(const QString &text);

    bool isDeleting() const { return m_isDeleting; }
    void setIsDeleting(bool deleting);
    bool isRegeneratingSummary() const { return m_isRegeneratingSummary; }
    void setIsRegeneratingSummary(bool regenerating);
    bool isRegeneratingTranscription() const { return m_isRegeneratingTranscription; }
    void setIsRegeneratingTranscription(bool regenerating);
    bool isRetrying() const { return m_isRetrying; }
    void setIsRetrying(bool retrying);

private:
    ChatDetailViewModel &m_page;
    std::optional<ChatDetailActionSheet> m_activeActionSheet;
    bool m_deleteConfirmShowing = false;
    std::optional<QString> m_topBanner;
    std::optional<ChatDetailPageToast> m_pageToast;
    bool m_isDeleting = false;
    bool m_isRegeneratingSummary = false;
    bool m_isRegeneratingTranscription = false;
    bool m_isRetrying = false;
};

} // namespace quorvel
