#include "ReadAloudCoordinator.h"

#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "UnbuiltFeatures.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

ReadAloudCoordinator::ReadAloudCoordinator(GlobalShortcutRegistry *shortcuts, QObject *parent)
    : QObject(parent)
    , m_shortcuts(shortcuts ? *shortcuts : GlobalShortcutRegistry::shared())
{
    connect(&m_shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::readAloud)
            Q_EMIT hintTextChanged();
    });
}

ReadAloudCoordinator &ReadAloudCoordinator::shared()
{
    static auto *coordinator = new ReadAloudCoordinator;
    return *coordinator;
}

ReadAloudCoordinator *ReadAloudCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString ReadAloudCoordinator::hintText() const
{
    const QString hint = QStringLiteral("Read aloud — select an area or paste text");
    const auto shortcut = m_shortcuts.shortcut(GlobalShortcutName::readAloud);
    if (!shortcut || shortcut->isEmpty())
        return hint;
    return hint + QStringLiteral(". With text selected in any app, press ")
           + ShortcutText::readableShortcutText(m_shortcuts, GlobalShortcutName::readAloud) + QStringLiteral(".");
}

void ReadAloudCoordinator::begin(bool)
{
    UnbuiltFeatures::report(QStringLiteral("Read aloud"));
}

void ReadAloudCoordinator::runDemo(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--demo-read-aloud")))
        UnbuiltFeatures::report(QStringLiteral("The read-aloud demonstration"));
}

} // namespace quorvel
