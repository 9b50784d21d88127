#pragma once

#include "support/Color.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace quorvel {

class SystemColorScheme;

// The appearance set on the whole application: forced light or dark, or none (then the desktop's
// color scheme decides, live).
class AppAppearance : public QObject
{
    Q_OBJECT
public:
    enum class Scope { privateInstance, wholeApplication };

    // `system` may be null (then "follow the system" is light). With `wholeApplication` every change
    // also sets the application's palette, so controls and SystemPalette follow.
    explicit AppAppearance(SystemColorScheme *system, Scope scope = Scope::privateInstance, QObject *parent = nullptr);

    // The app's one instance, following the portal on the session bus.
    static AppAppearance &shared();

    std::optional<ColorAppearance> forced() const { return m_forced; }
    void setForced(std::optional<ColorAppearance> appearance);
    ColorAppearance effective() const;
    bool isDark() const { return effective() == ColorAppearance::dark; }

Q_SIGNALS:
    void effectiveChanged();

private:
    void refresh();

    QPointer<SystemColorScheme> m_system;
    Scope m_scope;
    std::optional<ColorAppearance> m_forced;
    ColorAppearance m_effective = ColorAppearance::light;
};

} // namespace quorvel
