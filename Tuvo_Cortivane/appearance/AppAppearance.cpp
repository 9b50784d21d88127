/*
 * Resolves light or dark from the forced choice or else the desktop's scheme; changes to either
 * pass through one refresh, which compares with the last result before touching the palette or
 * signalling.
 */
#include "AppAppearance.h"

#include "Palette.h"
#include "SystemColorScheme.h"

#include <QtGui/QGuiApplication>

namespace quorvel {

AppAppearance::AppAppearance(SystemColorScheme *system, Scope scope, QObject *parent)
    : QObject(parent)
    , m_system(system)
    , m_scope(scope)
{
    if (m_system)
        connect(m_system, &SystemColorScheme::appearanceChanged, this, &AppAppearance::refresh);
    // Refresh acts only on a difference from this value, so the starting palette has to be set
    // here.
    m_effective = effective();
    if (m_scope == Scope::wholeApplication)
        QGuiApplication::setPalette(Palette::qtPalette(m_effective));
}

AppAppearance &AppAppearance::shared()
{
    static SystemColorScheme *system = new SystemColorScheme(QDBusConnection::sessionBus(), qApp);
    static AppAppearance *instance = new AppAppearance(system, Scope::wholeApplication, qApp);
    return *instance;
}

void AppAppearance::setForced(std::optional<ColorAppearance> appearance)
{
    m_forced = appearance;
    refresh();
}

ColorAppearance AppAppearance::effective() const
{
    if (m_forced)
        return *m_forced;
    return m_system ? m_system->appearance() : ColorAppearance::light;
}

void AppAppearance::refresh()
{
    const ColorAppearance now = effective();
    // Forcing dark on a desktop already dark ends here: the choice is kept, but nothing is
    // signalled.
    if (now == m_effective)
        return;
    // Stored before the signal, so a slot that calls setForced compares against the new value.
    m_effective = now;
    if (m_scope == Scope::wholeApplication)
        QGuiApplication::setPalette(Palette::qtPalette(now));
    Q_EMIT effectiveChanged();
}

} // namespace quorvel
