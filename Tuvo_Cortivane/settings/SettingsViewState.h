#pragma once

#include "SettingsAccountHeader.h"

#include "SettingsCategory.h"
#include "SettingsWindowOpening.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class ProfileReadNotice;

class Preferences;
class SupabaseService;

// The settings window's selection and sidebar. The stored choice lives under "settingsSelectedCategory"
// ("account" at first); "--settings-page" pins the shown page for the run while clicks still store.
// A write of the key through the same store shows its page at once (`Preferences::changes`), and the key is read
// again when the window becomes active (`reload`). The account header's initials come through
// `SharedUserInfo::initialsFrom`.
class SettingsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storedCategory READ storedCategory WRITE setStoredCategory NOTIFY storedCategoryChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY storedCategoryChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY storedCategoryChanged)
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    Q_PROPERTY(QString accountInitials READ accountInitials NOTIFY accountChanged)

public:
    static constexpr auto categoryKey = settingsPageKey;
    static constexpr auto defaultCategory = defaultSettingsPage;

    // Over the app's standard preferences, the run's launch override and the shared gateway.
    explicit SettingsViewState(QObject *parent = nullptr);
    SettingsViewState(Preferences &preferences, std::optional<SettingsCategory> launchOverride = std::nullopt,
                      SupabaseService *service = nullptr, QObject *parent = nullptr);

    QString storedCategory() const;
    // A row's click: stores the raw value; an empty text (nothing selected) stores "account".
    void setStoredCategory(const QString &category);
    SettingsCategory selection() const;
    QString selectedCategory() const;
    QString selectedTitle() const;
    // [{heading, rows: [{category, label, symbol, tint}]}] below the account header.
    QVariantList sections() const;

    QString accountName() const;
    QString accountEmail() const;
    QString accountInitials() const;

    // Reads the preference again (a write through another store of the same file).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void storedCategoryChanged();
    void accountChanged();

private:
    SettingsAccountHeader header() const;

    Preferences &m_preferences;
    std::optional<SettingsCategory> m_launchOverride;
    QPointer<SupabaseService> m_service;
    // Whether the profile could not be read, as the app's other reads found (this state reads nothing).
    ProfileReadNotice *m_profileRead = nullptr;
};

} // namespace quorvel
