#include "TextInsertionService.h"

#include "accessibility/AccessibilityTrust.h"

namespace quorvel {

TextInsertionService::TextInsertionService(std::unique_ptr<AccessibilityTrust> trust, QObject *parent)
    : QObject(parent)
    , m_trust(std::move(trust))
{
}

TextInsertionService::~TextInsertionService() = default;

TextInsertionService &TextInsertionService::shared()
{
    static auto *service = new TextInsertionService(std::make_unique<XTestAccessibilityTrust>());
    return *service;
}

bool TextInsertionService::isProcessTrusted() const
{
    return m_trust->isProcessTrusted();
}

} // namespace quorvel
