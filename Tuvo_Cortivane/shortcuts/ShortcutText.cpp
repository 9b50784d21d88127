/*
 * Turns key sequences into two kinds of text: displayText() keeps Qt's native form for every
 * chord, and readable() spells out the first chord in words. Both take a key's label from the
 * single-key table when it has one, and both say Super for Qt's Meta. GlobalShortcutTexts offers
 * them to QML by shortcut name, reading the registry at each call, and raises a revision counter
 * whenever any shortcut changes.
 */
#include "ShortcutText.h"

#include "GlobalShortcutRegistry.h"
#include "SingleKeyTable.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace ShortcutText {

namespace {

// Qt names the extended function keys by the XF86 keysyms X gives them ("Tools", "Launch (5)"): the
// keyboard says F13.
QString keyText(int key)
{
    // The table's label goes first; Qt's own name serves only for keys the table lacks.
    if (const std::optional<SingleKey> entry = SingleKeyMenu::entryForKey(key))
        return entry->label;
    return QKeySequence(key).toString(QKeySequence::NativeText).trimmed();
}

// Qt writes the logo key Meta; the desktop and its keyboards call it Super, and so does every text and
// key cap of this app.
constexpr auto metaWord = u"Meta";
constexpr auto superWord = u"Super";

// Qt's modifiers in its order (Super, Ctrl, Alt, Shift), then the key.
QString combinationText(QKeyCombination combination)
{
    // The modifier part is found by length: where Qt writes words, "Meta+Shift+M" minus the length
    // of "M" leaves "Meta+Shift+", which becomes "Super+Shift+". The key must therefore be cut in
    // Qt's own spelling, and a table label may replace it only afterwards.
    const QString full = QKeySequence(combination).toString(QKeySequence::NativeText);
    const QString own = QKeySequence(combination.key()).toString(QKeySequence::NativeText);
    QString modifiers = full.left(full.size() - own.size());
    // Replaces the word only at the front and only when the Meta flag is set, so a native text
    // that spells the modifier differently is left as it is.
    if (combination.keyboardModifiers().testFlag(Qt::MetaModifier) && modifiers.startsWith(QStringView(metaWord)))
        modifiers.replace(0, QStringView(metaWord).size(), QString::fromUtf16(superWord));
    return modifiers + (SingleKeyMenu::entryForKey(combination.key()) ? keyText(combination.key()) : own);
}

} // namespace

QString displayText(const std::optional<QKeySequence> &sequence)
{
    if (!sequence)
        return QString();
    QStringList combinations;
    // An empty sequence has a count of zero and gives empty text, the same as no sequence.
    for (int at = 0; at < sequence->count(); ++at)
        combinations.append(combinationText((*sequence)[at]));
    return combinations.join(u", ");
}

QString readable(const std::optional<QKeySequence> &sequence)
{
    if (!sequence || sequence->isEmpty())
        return QStringLiteral("no shortcut set");
    // Later chords of a longer sequence are not read out. Meta+Shift+D gives "Shift + Super + D",
    // an order of its own that differs from displayText().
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
        words << QString::fromUtf16(superWord);
    const QString key = keyText(combination.key());
    if (!key.isEmpty())
        words << key;
    // Reached when the key has no name and no modifier is held; the native text is then the last
    // resort.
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
    // QML cannot see that a call to displayText() depends on the registry, so the counter rises
    // for a change to any name and bindings that read it are evaluated again.
    connect(&registry, &GlobalShortcutRegistry::shortcutChanged, this, [this] {
        ++m_revision;
        Q_EMIT revisionChanged();
    });
}

GlobalShortcutTexts &GlobalShortcutTexts::shared()
{
    // Created once, as a child of the shared registry, which deletes it along with itself.
    static GlobalShortcutTexts *instance = new GlobalShortcutTexts(GlobalShortcutRegistry::shared(),
                                                                   &GlobalShortcutRegistry::shared());
    return *instance;
}

GlobalShortcutTexts *GlobalShortcutTexts::create(QQmlEngine *, QJSEngine *)
{
    GlobalShortcutTexts *instance = &shared();
    // The object belongs to its C++ parent; without this the QML engine could delete it while
    // shared() still hands it out.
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
    // Passing nullopt keeps the wording for an unknown name the same as for an unset shortcut.
    return parsed ? ShortcutText::readableShortcutText(m_registry, *parsed) : ShortcutText::readable(std::nullopt);
}

} // namespace quorvel
