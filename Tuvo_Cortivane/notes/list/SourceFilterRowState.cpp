/*
 * Works out the chips from two inputs, the chosen source and the sources the list holds, anew at
 * each read. A click changes nothing here: it emits the wanted selection, and the chips follow
 * once the owner writes it back. Both setters stay silent when the value is the same, which lets a
 * two-way binding settle.
 */
#include "SourceFilterRowState.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SourceFilterRowState::SourceFilterRowState(QObject *parent)
    : QObject(parent)
{
}

QList<EntrySourceType> SourceFilterRowState::visibleSources(
    const std::optional<QSet<EntrySourceType>> &availableSources, const std::optional<EntrySourceType> &selection)
{
    // The order comes from allEntrySourceTypes, since a QSet has no stable one.
    QList<EntrySourceType> sources;
    for (EntrySourceType source : allEntrySourceTypes()) {
        // A chosen source stays offered after the list no longer holds it, so it can be cleared.
        if (!availableSources || availableSources->contains(source) || selection == source)
            sources.append(source);
    }
    return sources;
}

std::optional<EntrySourceType> SourceFilterRowState::toggle(const std::optional<EntrySourceType> &selection,
                                                            EntrySourceType source)
{
    if (selection == source)
        return std::nullopt;
    return source;
}

void SourceFilterRowState::setSelection(std::optional<EntrySourceType> selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    Q_EMIT chipsChanged();
}

void SourceFilterRowState::setAvailableSources(std::optional<QSet<EntrySourceType>> sources)
{
    if (m_availableSources == sources)
        return;
    m_availableSources = std::move(sources);
    Q_EMIT chipsChanged();
}

QString SourceFilterRowState::selectionText() const
{
    return m_selection ? toString(*m_selection) : QString();
}

void SourceFilterRowState::setSelectionText(const QString &source)
{
    // A name that doesn't parse selects All.
    setSelection(parseEntrySourceType(source));
}

QVariant SourceFilterRowState::availableSourcesValue() const
{
    // An invalid value means no limit is set; an empty list would mean that the list holds no
    // source.
    if (!m_availableSources)
        return QVariant();
    QStringList names;
    for (EntrySourceType source : allEntrySourceTypes()) {
        if (m_availableSources->contains(source))
            names.append(toString(source));
    }
    return names;
}

void SourceFilterRowState::setAvailableSourcesValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setAvailableSources(std::nullopt);
        return;
    }
    QSet<EntrySourceType> sources;
    for (const QVariant &name : value.toList()) {
        // Unknown names are dropped, so a list of nothing but unknown names leaves an empty set,
        // not an unset one.
        if (const std::optional<EntrySourceType> source = parseEntrySourceType(name.toString()))
            sources.insert(*source);
    }
    setAvailableSources(sources);
}

QVariantList SourceFilterRowState::chips() const
{
    if (!isShown())
        return {};
    QVariantList chips;
    chips.append(QVariantMap{
        {u"source"_s, QString()}, {u"label"_s, u"All"_s}, {u"icon"_s, u"tray.full"_s}, {u"selected"_s, !m_selection}});
    for (EntrySourceType source : visibleSources(m_availableSources, m_selection)) {
        chips.append(QVariantMap{{u"source"_s, toString(source)},
                                 {u"label"_s, label(source)},
                                 {u"icon"_s, symbolName(source)},
                                 {u"selected"_s, m_selection == source}});
    }
    return chips;
}

bool SourceFilterRowState::isShown() const
{
    // All isn't counted. With only voice held and nothing chosen the count is 1 and the row hides;
    // with another source chosen it is 2 and the row shows.
    return visibleSources(m_availableSources, m_selection).size() >= 2;
}

void SourceFilterRowState::click(const QString &source)
{
    // Left unset, this asks for All. An unknown name returns below without a signal, while a click
    // on All emits even when All is already chosen.
    std::optional<EntrySourceType> next;
    if (!source.isEmpty()) {
        const std::optional<EntrySourceType> clicked = parseEntrySourceType(source);
        if (!clicked)
            return;
        next = toggle(m_selection, *clicked);
    }
    Q_EMIT picked(next ? toString(*next) : QString());
}

} // namespace quorvel
