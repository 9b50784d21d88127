/*
 * Gives QML the settings page choice and the account header without keeping a copy of either. The
 * getters read the preferences or the gateway anew, so the signals only tell bindings to read
 * again: a write of the page's key arrives as `storedCategoryChanged`, gateway and profile-read
 * changes as `accountChanged`. The stored choice and the shown page are separate values, because
 * the shown one also takes the launch override into account.
 */
#include "SettingsViewState.h"

#include "Palette.h"
#include "gateway/SupabaseService.h"
#include "preferences/PreferenceChanges.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "SettingsAccountHeader.h"
#include "ProfileReadNotice.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

SettingsViewState::SettingsViewState(QObject *parent)
    : SettingsViewState(SettingsPreferences::standard(), SettingsCategories::launchOverride(), &SupabaseService::shared(),
                        parent)
{
}

SettingsViewState::SettingsViewState(Preferences &preferences, std::optional<SettingsCategory> launchOverride,
                                     SupabaseService *service, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_launchOverride(launchOverride)
    , m_service(service)
{
    // Without a gateway nothing is connected here and `m_profileRead` stays null, which `header`
    // allows for.
    if (service) {
        connect(service, &SupabaseService::userProfileChanged, this, &SettingsViewState::accountChanged);
        connect(service, &SupabaseService::currentUserIdChanged, this, &SettingsViewState::accountChanged);
        m_profileRead = new ProfileReadNotice(*service, this);
        connect(m_profileRead, &ProfileReadNotice::changed, this, &SettingsViewState::accountChanged);
    }
    // The selection is bound to the preference: a write by any part of the app shows its page at once.
    connect(&preferences.changes(), &PreferenceChanges::changed, this, [this](const QString &key) {
        // The signal carries the key that changed, and other keys are ignored. The one
        // notification also refreshes `selectedCategory` and `selectedTitle`, which share it.
        if (key == QStringView(categoryKey))
            Q_EMIT storedCategoryChanged();
    });
}

QString SettingsViewState::storedCategory() const
{
    return storedSettingsPage(m_preferences);
}

// Emits nothing itself: bindings hear of the write through the preference change signal connected
// in the constructor.
void SettingsViewState::setStoredCategory(const QString &category)
{
    storeSettingsPage(m_preferences, category);
}

SettingsCategory SettingsViewState::selection() const
{
    return SettingsCategories::resolve(m_preferences.stringValue(QString::fromUtf16(categoryKey)), m_launchOverride);
}

QString SettingsViewState::selectedCategory() const
{
    return SettingsCategories::rawValue(selection());
}

QString SettingsViewState::selectedTitle() const
{
    return SettingsCategories::title(selection());
}

// QML reads this as a CONSTANT property, so bindings would not pick up a section or label that
// changed during the run.
QVariantList SettingsViewState::sections() const
{
    QVariantList sections;
    for (const SettingsCategories::SidebarSection &section : SettingsCategories::sidebarSections()) {
        QVariantList rows;
        for (const SettingsCategory category : section.categories)
            rows.append(QVariantMap{{u"category"_s, SettingsCategories::rawValue(category)},
                                    {u"label"_s, SettingsCategories::sidebarLabel(category)},
                                    {u"symbol"_s, SettingsCategories::symbol(category)},
                                    {u"tint"_s, Palette::toQColor(SettingsCategories::tint(category))}});
        sections.append(QVariantMap{{u"heading"_s, section.heading}, {u"rows"_s, rows}});
    }
    return sections;
}

SettingsAccountHeader SettingsViewState::header() const
{
    // The QPointer also turns null when the gateway is destroyed, and the header then reads as
    // signed out.
    if (!m_service)
        return SettingsAccountHeader::from(std::nullopt, false, {});
    return SettingsAccountHeader::from(m_service->userProfile(), m_service->currentUserId().has_value(),
                                       m_profileRead ? m_profileRead->sentence() : QString());
}

QString SettingsViewState::accountName() const
{
    return header().name;
}

QString SettingsViewState::accountEmail() const
{
    return header().email;
}

QString SettingsViewState::accountInitials() const
{
    return header().initials;
}

void SettingsViewState::reload()
{
    // No value is cached, so emitting is enough to make bindings fetch the stored key again.
    Q_EMIT storedCategoryChanged();
}

} // namespace quorvel
