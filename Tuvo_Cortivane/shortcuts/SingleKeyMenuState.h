#pragma once

#include "GlobalShortcutName.h"
#include "SingleKeyTable.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;

// The "Single key" menu beside a shortcut recorder: picking an entry makes that key alone the shortcut of
// `name`, replacing what it had. It keeps no state and does not look for a name that has the key already.
class SingleKeyMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QStringList primaryLabels READ primaryLabels CONSTANT)
    Q_PROPERTY(QStringList extendedLabels READ extendedLabels CONSTANT)

public:
    // Over the shared registry.
    explicit SingleKeyMenuState(QObject *parent = nullptr);
    explicit SingleKeyMenuState(GlobalShortcutRegistry &registry, QObject *parent = nullptr);

    QString name() const { return m_name ? GlobalShortcutNames::toString(*m_name) : QString(); }
    void setName(const QString &name);
    QStringList primaryLabels() const;
    QStringList extendedLabels() const;

    // By the entry's label; an unknown label or no name does nothing.
    Q_INVOKABLE void assign(const QString &label);
    void assign(const SingleKey &key);

Q_SIGNALS:
    void nameChanged();

private:
    GlobalShortcutRegistry &m_registry;
    std::optional<GlobalShortcutName> m_name;
};

} // namespace quorvel
