#pragma once

#include "OneActionStepState.h"

#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The step that asks for typing into other programs. Here that is no per-program permission: the display
// lets programs type (XTEST) or it does not, so "Allow Accessibility" opens the auto-insert sheet, which
// says what this desktop needs; the wizard moves on once typing works.
class AccessibilityStepState : public OneActionStepState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AccessibilityStepState(QObject *parent = nullptr);
    AccessibilityStepState(OnboardingViewServices &services, QObject *parent = nullptr);

    static OneActionContent content(bool trusted, bool requested);
    OneActionContent content() const override;
    // Counts the prompt as asked, then shows the sheet; again on every press.
    void press() override;
};

} // namespace quorvel
