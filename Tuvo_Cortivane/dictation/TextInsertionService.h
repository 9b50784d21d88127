#pragma once

#include <QtCore/QObject>

#include <memory>

namespace quorvel {

class AccessibilityTrust;

// Types dictated text into other programs. So far it answers whether it may (the rest comes with
// dictation's own issue).
class TextInsertionService : public QObject
{
    Q_OBJECT

public:
    explicit TextInsertionService(std::unique_ptr<AccessibilityTrust> trust, QObject *parent = nullptr);
    ~TextInsertionService() override;

    // Built on first use over the X display's XTEST extension.
    static TextInsertionService &shared();

    bool isProcessTrusted() const;

private:
    std::unique_ptr<AccessibilityTrust> m_trust;
};

} // namespace quorvel
