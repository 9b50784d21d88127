#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class LoginItemService;

// The Startup page: the login entry's switch, the temporary-mount hint and the last failed change.
class StartupSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    // The desktop never holds our entry for an approval (we own the file, and switching on rewrites it), so
    // the approval row stays hidden.
    Q_PROPERTY(bool requiresApproval READ requiresApproval CONSTANT)
    Q_PROPERTY(bool isTemporaryMount READ isTemporaryMount CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

public:
    // Over the shared login item and this program's location.
    explicit StartupSettingsPageState(QObject *parent = nullptr);
    StartupSettingsPageState(LoginItemService &loginItem, std::function<bool()> temporaryMount, QObject *parent = nullptr);

    bool isOn() const;
    bool requiresApproval() const { return false; }
    bool isTemporaryMount() const { return m_temporaryMount; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }

    // Starts the change; `changed` follows once the entry is written or has failed.
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> applyLaunchAtLogin(bool enabled);

    QPointer<LoginItemService> m_loginItem;
    bool m_temporaryMount;
    std::optional<QString> m_errorMessage;
};

} // namespace quorvel
