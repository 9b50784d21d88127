#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class DodorMapViewModel;

// The search results panel's content over the map's model: the count line and one row per match, in the
// model's ranking order. Choosing a row centres the map on it and tells the host.
class DodorMapSearchResultsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A DodorMapViewModel; anything else (or none) shows "No matches".
    Q_PROPERTY(QObject *model READ modelObject WRITE setModelObject NOTIFY modelChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY resultsChanged)
    Q_PROPERTY(bool showsList READ showsList NOTIFY resultsChanged)
    // id, label, symbol, projectName (empty when the project is unknown) per match.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY resultsChanged)

public:
    explicit DodorMapSearchResultsState(QObject *parent = nullptr);

    QObject *modelObject() const;
    void setModelObject(QObject *model);
    void setModel(DodorMapViewModel *model);

    QString countLine() const;
    bool showsList() const { return !m_rows.isEmpty(); }
    const QVariantList &rows() const { return m_rows; }

    static QString countText(qsizetype matches);
    // A match's symbol by the raw value of its source type; "doc.text" for none or an unknown one.
    static QString symbolFor(const std::optional<QString> &sourceType);

    Q_INVOKABLE void choose(const QString &id);

Q_SIGNALS:
    void modelChanged();
    void resultsChanged();

private:
    void refresh();

    QPointer<DodorMapViewModel> m_model;
    QVariantList m_rows;
    bool m_isSearching = false;
};

} // namespace quorvel
