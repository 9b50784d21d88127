#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class GlobalShortcutRegistry;

// Reading text aloud. So far what the main window's toolbar and launch use of it; reading itself comes
// with its own issue.
class ReadAloudCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString hintText READ hintText NOTIFY hintTextChanged)

public:
    // The hint names the "readAloud" shortcut of `shortcuts` (the shared registry by default).
    explicit ReadAloudCoordinator(GlobalShortcutRegistry *shortcuts = nullptr, QObject *parent = nullptr);
    static ReadAloudCoordinator &shared();
    static ReadAloudCoordinator *create(QQmlEngine *, QJSEngine *);

    // Names the read-aloud shortcut, spelled out, when one is set.
    virtual QString hintText() const;
    // `fromToolbar`: the toolbar's button started it.
    Q_INVOKABLE virtual void begin(bool fromToolbar);
    // Returns at once without "--demo-read-aloud".
    virtual void runDemo(const QStringList &arguments);

Q_SIGNALS:
    void hintTextChanged();

private:
    GlobalShortcutRegistry &m_shortcuts;
};

} // namespace quorvel
