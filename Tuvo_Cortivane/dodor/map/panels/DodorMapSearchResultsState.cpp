/*
 * Keeps a list of result rows in step with the map's model. A new model, or one of the three model
 * signals, leads to refresh, which rebuilds the rows from the model's matches and announces them
 * only if they or the searching flag differ. The count line reads these cached values, not the
 * model. Choosing a row goes the other way and asks the model to centre on it.
 */
#include "DodorMapSearchResultsState.h"

#include "DodorMapViewModel.h"

#include "notes/EntrySourceType.h"

#include <QtCore/QVariantMap>

namespace quorvel {

DodorMapSearchResultsState::DodorMapSearchResultsState(QObject *parent)
    : QObject(parent)
{
}

QObject *DodorMapSearchResultsState::modelObject() const
{
    return m_model.data();
}

void DodorMapSearchResultsState::setModelObject(QObject *model)
{
    setModel(qobject_cast<DodorMapViewModel *>(model));
}

void DodorMapSearchResultsState::setModel(DodorMapViewModel *model)
{
    if (model == m_model)
        return;
    // Drops every connection from the old model to this object; otherwise its signals would go on
    // triggering refresh.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // The matches follow the graph (server hits), the network (local matches) and the query.
        connect(m_model, &DodorMapViewModel::graphChanged, this, &DodorMapSearchResultsState::refresh);
        connect(m_model, &DodorMapViewModel::networkChanged, this, &DodorMapSearchResultsState::refresh);
        connect(m_model, &DodorMapViewModel::searchStateChanged, this, &DodorMapSearchResultsState::refresh);
    }
    Q_EMIT modelChanged();
    // Runs for a null model too, which is what empties the rows left by the previous one.
    refresh();
}

QString DodorMapSearchResultsState::countLine() const
{
    // Rows win over the searching flag: three matches during a running search read "3 matching
    // records", not "Searching…".
    if (!m_rows.isEmpty())
        return countText(m_rows.size());
    return m_isSearching ? QStringLiteral("Searching…") : QStringLiteral("No matches");
}

QString DodorMapSearchResultsState::countText(qsizetype matches)
{
    return matches == 1 ? QStringLiteral("1 matching record") : QStringLiteral("%1 matching records").arg(matches);
}

QString DodorMapSearchResultsState::symbolFor(const std::optional<QString> &sourceType)
{
    const std::optional<EntrySourceType> type = sourceType ? parseEntrySourceType(*sourceType) : std::nullopt;
    return type ? symbolName(*type) : QStringLiteral("doc.text");
}

void DodorMapSearchResultsState::choose(const QString &id)
{
    // The QPointer turns null when the model is destroyed, so a late choice does nothing.
    if (m_model)
        m_model->centerOn(id, true);
}

void DodorMapSearchResultsState::refresh()
{
    QVariantList rows;
    if (m_model) {
        const QList<DodorMapNode> matches = m_model->searchResults();
        rows.reserve(matches.size());
        for (const DodorMapNode &match : matches) {
            QString projectName;
            if (match.projectId) {
                if (const std::optional<DodorMapNode> project = m_model->node(*match.projectId))
                    projectName = project->label;
            }
            rows.append(QVariantMap{{QStringLiteral("id"), match.id},
                                    {QStringLiteral("label"), match.label},
                                    {QStringLiteral("symbol"), symbolFor(match.sourceType)},
                                    {QStringLiteral("projectName"), projectName}});
        }
    }
    const bool searching = m_model && m_model->isSearching();
    // The model's signals can also fire for changes that leave the matches alone; comparing by
    // value spares the bound views a needless update.
    if (rows == m_rows && searching == m_isSearching)
        return;
    m_rows = std::move(rows);
    m_isSearching = searching;
    Q_EMIT resultsChanged();
}

} // namespace quorvel
