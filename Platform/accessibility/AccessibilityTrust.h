#pragma once

#include <QtCore/QByteArray>

namespace quorvel {

// Whether this process may type into other programs (the auto-insert of dictations needs it).
class AccessibilityTrust
{
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isProcessTrusted() const = 0;
};

// On X11, synthetic keys go through the XTEST extension: trusted when the display has it. Without an X
// display (a Wayland session without XWayland, a headless run) nothing can be typed for the user. A display's
// extensions do not change while it runs: each display is asked once, and sentences may read the answer as
// often as they are drawn.
class XTestAccessibilityTrust final : public AccessibilityTrust
{
public:
    // `display` as in $DISPLAY; empty reads $DISPLAY.
    explicit XTestAccessibilityTrust(QByteArray display = {});
    bool isProcessTrusted() const override;

private:
    QByteArray m_display;
    mutable QByteArray m_askedDisplay;
    mutable bool m_asked = false;
    mutable bool m_present = false;
};

class InMemoryAccessibilityTrust final : public AccessibilityTrust
{
public:
    bool isProcessTrusted() const override
    {
        ++queries;
        return trusted;
    }

    bool trusted = false;
    mutable int queries = 0;
};

} // namespace quorvel
