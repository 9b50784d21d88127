#pragma once

#include "GlobalShortcutName.h"

#include <QtCore/QObject>
#include <QtGui/QKeySequence>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class GlobalShortcutRegistry;

namespace ShortcutText {

// The desktop's own text of a combination ("Super+Shift+M"; Qt's "Meta" is the desktop's Super key); empty
// for none.
QString displayText(const std::optional<QKeySequence> &sequence);
// Modifier words in the order Ctrl, Alt, Shift, Super, then the key, joined by " + "; "no shortcut set" for none.
QString readable(const std::optional<QKeySequence> &sequence);
QString readableShortcutText(const GlobalShortcutRegistry &registry, GlobalShortcutName name);

} // namespace ShortcutText

// The shared registry's texts for QML: bind to `revision` so a changed combination redraws.
class GlobalShortcutTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit GlobalShortcutTexts(GlobalShortcutRegistry &registry, QObject *parent = nullptr);
    // Over the registry shared when first asked, so start-up installs the X11 registry before loading QML.
    static GlobalShortcutTexts &shared();
    static GlobalShortcutTexts *create(QQmlEngine *, QJSEngine *);

    int revision() const { return m_revision; }
    // By name text ("toggleFocusTimer"); unknown names give empty text / "no shortcut set".
    Q_INVOKABLE QString displayText(const QString &name) const;
    Q_INVOKABLE QString readableText(const QString &name) const;

Q_SIGNALS:
    void revisionChanged();

private:
    GlobalShortcutRegistry &m_registry;
    int m_revision = 0;
};

} // namespace quorvel
