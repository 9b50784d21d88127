#include "ShortcutText.h"

#include "GlobalShortcutRegistry.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace ShortcutText {

QString displayText(const std::optional<QKeySequence> &sequence)
{
    return sequence ? sequence->toString(QKeySequence::NativeText) : QString();
}

QString readable(const std::optional<QKeySequence> &sequence)
{
    if (!sequence || sequence->isEmpty())
        return QStringLiteral("no shortcut set");
    const QKeyCombination combination = (*sequence)[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList words;
    if (modifiers & Qt::ControlModifier)
        words << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        words << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier)
        words << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier)
        words << QStringLiteral("Meta");
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::NativeText).trimmed();
    if (!key.isEmpty())
        words << key;
    if (words.isEmpty())
        return displayText(sequence);
    return words.join(QStringLiteral(" + "));
}

QString readableShortcutText(const GlobalShortcutRegistry &registry, GlobalShortcutName name)
{
    return readable(registry.shortcut(name));
}

} // namespace ShortcutText

GlobalShortcutTexts::GlobalShortcutTexts(GlobalShortcutRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
    connect(&registry, &GlobalShortcutRegistry::shortcutChanged, this, [this] {
        ++m_revision;
        Q_EMIT revisionChanged();
    });
}

GlobalShortcutTexts &GlobalShortcutTexts::shared()
{
    static GlobalShortcutTexts *instance = new GlobalShortcutTexts(GlobalShortcutRegistry::shared(),
                                                                   &GlobalShortcutRegistry::shared());
    return *instance;
}

GlobalShortcutTexts *GlobalShortcutTexts::create(QQmlEngine *, QJSEngine *)
{
    GlobalShortcutTexts *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString GlobalShortcutTexts::displayText(const QString &name) const
{
    const std::optional<GlobalShortcutName> parsed = GlobalShortcutNames::parse(name);
    return parsed ? ShortcutText::displayText(m_registry.shortcut(*parsed)) : QString();
}

QString GlobalShortcutTexts::readableText(const QString &name) const
{
    const std::optional<GlobalShortcutName> parsed = GlobalShortcutNames::parse(name);
    return parsed ? ShortcutText::readableShortcutText(m_registry, *parsed) : ShortcutText::readable(std::nullopt);
}

} // namespace quorvel
