#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class SetupPermissionsStatus;

// The dashboard's warning while dictation still lacks something on this computer: a headline by what is
// missing, a row with "Enable" per requirement, and the way to the Dictation settings. It keeps nothing of
// its own: the list is the setup status's, read again when the banner shows and whenever the application
// becomes active while it is on screen.
class SetupNeededBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard")
    Q_PROPERTY(bool isShown READ isShown NOTIFY missingChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY missingChanged)
    // [{name, title, detail}] in the status's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY missingChanged)

public:
    struct Collaborators
    {
        SetupPermissionsStatus &status;
        // Stores "dictation" under "settingsSelectedCategory" and opens (or brings forward) the settings window.
        std::function<void()> openDictationSettings;
    };

    // Over the shared status and the app's settings window.
    static Collaborators sharedCollaborators();

    explicit SetupNeededBannerState(Collaborators collaborators, QObject *parent = nullptr);

    bool isShown() const;
    QString headline() const;
    QVariantList rows() const;

    // The banner came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void enable(const QString &name);
    Q_INVOKABLE void openDictationSettings() { m_collaborators.openDictationSettings(); }
    // The application became active.
    void applicationActivated();

Q_SIGNALS:
    void missingChanged();

private:
    Collaborators m_collaborators;
    bool m_onScreen = false;
};

} // namespace quorvel
