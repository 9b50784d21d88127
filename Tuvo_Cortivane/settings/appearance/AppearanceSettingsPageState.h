#pragma once

#include "AppearancePreference.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class AppAppearance;
class Preferences;

// The Appearance page: the stored theme choice ("appearancePreference") and its picker. Every pick is
// stored and applied to the whole application at once (AppearancePreferences::applyStored to
// AppAppearance::shared(); applied again when shown), unless this launch forced one with "--appearance".
class AppearanceSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    // The stored text as it is ("system" when nothing is stored).
    Q_PROPERTY(QString rawPreference READ rawPreference NOTIFY selectionChanged)
    Q_PROPERTY(QString selection READ selectionName WRITE setSelectionName NOTIFY selectionChanged)
    // The island and its bubble can show on this desktop, so the page says why they stay dark.
    Q_PROPERTY(bool mentionsIsland READ mentionsIsland CONSTANT)

public:
    // Over the standard preferences, the launch's arguments and the app's appearance.
    explicit AppearanceSettingsPageState(QObject *parent = nullptr);
    AppearanceSettingsPageState(Preferences &preferences, QStringList arguments, AppAppearance &appearance,
                                QObject *parent = nullptr);

    // {value, title, symbol} per case, in case order.
    static QVariantList options();
    static bool mentionsIsland();
    QString rawPreference() const;
    // Unknown and empty stored texts read as `system` without being rewritten.
    AppearancePreference selection() const;
    QString selectionName() const { return AppearancePreferences::toString(selection()); }
    void setSelection(AppearancePreference preference);
    void setSelectionName(const QString &name);

    // The page came on screen: the stored choice is applied once more.
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void selectionChanged();

private:
    void apply();

    Preferences &m_preferences;
    QStringList m_arguments;
    QPointer<AppAppearance> m_appearance;
};

} // namespace quorvel
