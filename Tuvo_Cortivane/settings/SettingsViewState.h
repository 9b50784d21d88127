#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class Preferences;

// The settings window's selected category, kept under "settingsSelectedCategory" ("account" at first).
class SettingsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storedCategory READ storedCategory WRITE setStoredCategory NOTIFY storedCategoryChanged)

public:
    static constexpr auto categoryKey = u"settingsSelectedCategory";
    static constexpr auto defaultCategory = u"account";

    // Over the app's standard preferences.
    explicit SettingsViewState(QObject *parent = nullptr);
    SettingsViewState(Preferences &preferences, QObject *parent = nullptr);

    QString storedCategory() const;
    void setStoredCategory(const QString &category);

Q_SIGNALS:
    void storedCategoryChanged();

private:
    Preferences &m_preferences;
};

} // namespace quorvel
