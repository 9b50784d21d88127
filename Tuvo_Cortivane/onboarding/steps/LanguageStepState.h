#pragma once

#include "OneActionStepState.h"

#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The language step: a picker of "Auto-detect, I switch languages" and the recording languages, bound to
// the wizard's language choice. Choosing only writes the choice; the wizard saves it when it moves on.
class LanguageStepState : public OneActionStepState
{
    Q_OBJECT
    QML_ELEMENT
    // The picker's entries: the automatic one first (a divider follows it), then the languages.
    Q_PROPERTY(QStringList entries READ entries CONSTANT)
    // The entry of the current choice; -1 when it matches none.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    static inline const QString autoDetectLabel = QStringLiteral("Auto-detect, I switch languages");

    explicit LanguageStepState(QObject *parent = nullptr);
    LanguageStepState(OnboardingViewServices &services, QObject *parent = nullptr);

    OneActionContent content() const override;
    void press() override {}

    QStringList entries() const;
    QStringList codes() const;
    int currentIndex() const;
    Q_INVOKABLE void choose(int index);
};

} // namespace quorvel
