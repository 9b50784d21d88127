#pragma once

#include "notes/EntrySourceType.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// Which source chips a notes list offers above its rows and what a click on each chooses. The list owns
// the selection; the row only reports the new one through `picked`.
class SourceFilterRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The chosen source's name ("voice", …); empty for "All".
    Q_PROPERTY(QString selection READ selectionText WRITE setSelectionText NOTIFY chipsChanged)
    // The source names the list holds; null or undefined offers every source.
    Q_PROPERTY(QVariant availableSources READ availableSourcesValue WRITE setAvailableSourcesValue NOTIFY chipsChanged)
    // Each chip: source ("" for All), label, icon, selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY chipsChanged)

public:
    explicit SourceFilterRowState(QObject *parent = nullptr);

    static QList<EntrySourceType> visibleSources(const std::optional<QSet<EntrySourceType>> &availableSources,
                                                 const std::optional<EntrySourceType> &selection);
    // A click on a source's chip: the chosen one goes back to All, any other is chosen.
    static std::optional<EntrySourceType> toggle(const std::optional<EntrySourceType> &selection,
                                                 EntrySourceType source);

    const std::optional<EntrySourceType> &selection() const { return m_selection; }
    void setSelection(std::optional<EntrySourceType> selection);
    void setAvailableSources(std::optional<QSet<EntrySourceType>> sources);
    QString selectionText() const;
    void setSelectionText(const QString &source);
    QVariant availableSourcesValue() const;
    void setAvailableSourcesValue(const QVariant &value);

    QVariantList chips() const;
    bool isShown() const;

    // `source` is the chip's source name, empty for All.
    Q_INVOKABLE void click(const QString &source);

Q_SIGNALS:
    void chipsChanged();
    // The selection the click asks for, as a source name or empty for All.
    void picked(const QString &selection);

private:
    std::optional<EntrySourceType> m_selection;
    std::optional<QSet<EntrySourceType>> m_availableSources;
};

} // namespace quorvel
