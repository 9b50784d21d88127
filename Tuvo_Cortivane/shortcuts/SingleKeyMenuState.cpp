/*
 * Offers the single-key table to QML as two lists of labels and stores the chosen key, without
 * modifiers, as the shortcut of the current name. The label is also the key for the way back:
 * assign() looks the chosen text up in the table.
 */
#include "SingleKeyMenuState.h"

#include "GlobalShortcutRegistry.h"

namespace quorvel {
namespace {

QStringList labelsOf(const QList<SingleKey> &keys)
{
    QStringList labels;
    for (const SingleKey &key : keys)
        labels.append(key.label);
    return labels;
}

} // namespace

SingleKeyMenuState::SingleKeyMenuState(QObject *parent)
    : SingleKeyMenuState(GlobalShortcutRegistry::shared(), parent)
{
}

SingleKeyMenuState::SingleKeyMenuState(GlobalShortcutRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
}

void SingleKeyMenuState::setName(const QString &name)
{
    m_name = GlobalShortcutNames::parse(name);
    Q_EMIT nameChanged();
}

QStringList SingleKeyMenuState::primaryLabels() const
{
    return labelsOf(SingleKeyMenu::primaryKeys());
}

QStringList SingleKeyMenuState::extendedLabels() const
{
    return labelsOf(SingleKeyMenu::extendedKeys());
}

void SingleKeyMenuState::assign(const QString &label)
{
    // A label the table does not know leaves the stored shortcut untouched.
    if (const std::optional<SingleKey> key = SingleKeyMenu::entry(label))
        assign(*key);
}

void SingleKeyMenuState::assign(const SingleKey &key)
{
    // Replaces whatever combination the name had; without a valid name nothing is stored.
    if (m_name)
        m_registry.setShortcut(*m_name, QKeySequence(QKeyCombination(Qt::NoModifier, Qt::Key(key.key))));
}

} // namespace quorvel
