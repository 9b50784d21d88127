/*
 * Shows the stored theme choice and writes a new one. The preferences are the single source: the
 * page keeps no copy of the choice, so its getters read the store each time. A pick made by name
 * is parsed, stored, announced with selectionChanged and then applied to the application's
 * appearance. Showing the page runs the same apply step without storing or announcing anything.
 */
#include "AppearanceSettingsPageState.h"

#include "DesktopOffers.h"

#include "AppAppearance.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

AppearanceSettingsPageState::AppearanceSettingsPageState(QObject *parent)
    : AppearanceSettingsPageState(SettingsPreferences::standard(), QCoreApplication::arguments(), AppAppearance::shared(),
                                  parent)
{
}

AppearanceSettingsPageState::AppearanceSettingsPageState(Preferences &preferences, QStringList arguments,
                                                         AppAppearance &appearance, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_arguments(std::move(arguments))
    , m_appearance(&appearance)
{
}

QVariantList AppearanceSettingsPageState::options()
{
    QVariantList options;
    for (AppearancePreference preference : AppearancePreferences::allCases()) {
        QString title;
        QString symbol;
        // There is no default branch: a preference without a case here would be listed with an
        // empty title and symbol.
        switch (preference) {
        case AppearancePreference::system: title = u"System"_s; symbol = u"circle.lefthalf.filled"_s; break;
        case AppearancePreference::light: title = u"Light"_s; symbol = u"sun.max.fill"_s; break;
        case AppearancePreference::dark: title = u"Dark"_s; symbol = u"moon.fill"_s; break;
        }
        options.append(QVariantMap{
            {u"value"_s, AppearancePreferences::toString(preference)}, {u"title"_s, title}, {u"symbol"_s, symbol}});
    }
    return options;
}

// Returns the text unparsed, so it can differ from selection(): a stored "sepia" comes back as
// "sepia" here, while the selection reads as system.
QString AppearanceSettingsPageState::rawPreference() const
{
    return m_preferences.stringValue(QString::fromUtf16(AppearancePreferences::storageKey)).value_or(u"system"_s);
}

AppearancePreference AppearanceSettingsPageState::selection() const
{
    return AppearancePreferences::stored(m_preferences);
}

void AppearanceSettingsPageState::setSelection(AppearancePreference preference)
{
    // Stored before the signal and before apply(), because both the getters and apply() read the
    // choice back from the preferences.
    m_preferences.setString(QString::fromUtf16(AppearancePreferences::storageKey), AppearancePreferences::toString(preference));
    Q_EMIT selectionChanged();
    apply();
}

// A name that doesn't parse is ignored: nothing is stored and no signal goes out.
void AppearanceSettingsPageState::setSelectionName(const QString &name)
{
    if (const std::optional<AppearancePreference> preference = AppearancePreferences::parse(name))
        setSelection(*preference);
}

void AppearanceSettingsPageState::appear()
{
    apply();
}

void AppearanceSettingsPageState::apply()
{
    // The appearance is held by a QPointer, which turns null if that object is destroyed first;
    // applying is then skipped.
    if (m_appearance)
        AppearancePreferences::applyStored(m_preferences, m_arguments, *m_appearance);
}

bool AppearanceSettingsPageState::mentionsIsland()
{
    return DesktopOffers::island();
}

} // namespace quorvel
