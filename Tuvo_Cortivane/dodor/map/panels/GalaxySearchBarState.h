#pragma once

#include "dodormap/DocumentFilter.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The map's search bar: which trailing control shows, the filter menu's choices and its symbol. The query
// and the filter belong to the host: the bar reports edits (queryEdited, filterEdited) and reacts to the
// values the host binds back. From appear() on, every change of the bound query asks for queryChange, and
// so does every submit.
class GalaxySearchBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(quorvel::DocumentFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool isSearching READ isSearching WRITE setIsSearching NOTIFY isSearchingChanged)
    // Drawn by nothing; kept because the host passes it.
    Q_PROPERTY(int resultCount READ resultCount WRITE setResultCount NOTIFY resultCountChanged)
    // "spinner", "clear" or empty.
    Q_PROPERTY(QString trailingControl READ trailingControl NOTIFY trailingControlChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filterChanged)
    Q_PROPERTY(QString filterSymbol READ filterSymbol NOTIFY filterChanged)
    // The chosen rows: a source type's or window's raw value, empty for "All records" / "Any time".
    Q_PROPERTY(QString sourceTypeKey READ sourceTypeKey NOTIFY filterChanged)
    Q_PROPERTY(QString windowKey READ windowKey NOTIFY filterChanged)
    // key, label, symbol per row; the first row (empty key) is "All records" / "Any time".
    Q_PROPERTY(QVariantList sourceTypeChoices READ sourceTypeChoices CONSTANT)
    Q_PROPERTY(QVariantList windowChoices READ windowChoices CONSTANT)

public:
    static inline const QString spinnerControl = QStringLiteral("spinner");
    static inline const QString clearControl = QStringLiteral("clear");

    explicit GalaxySearchBarState(QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const DocumentFilter &filter() const { return m_filter; }
    void setFilter(const DocumentFilter &filter);
    bool isSearching() const { return m_isSearching; }
    void setIsSearching(bool searching);
    int resultCount() const { return m_resultCount; }
    void setResultCount(int count);

    QString trailingControl() const;
    bool filterActive() const { return m_filter.isActive(); }
    QString filterSymbol() const;
    QString sourceTypeKey() const;
    QString windowKey() const;
    static QVariantList sourceTypeChoices();
    static QVariantList windowChoices();

    // The query the bar shows from now on is its starting value; later changes count.
    Q_INVOKABLE void appear();
    // The user typed: the host writes the text into its query.
    Q_INVOKABLE void edit(const QString &text);
    // Return in the field, whether or not the text changed.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void requestClear();
    // Picker rows by key; they write the filter only, never ask for a query change.
    Q_INVOKABLE void chooseSourceType(const QString &key);
    Q_INVOKABLE void chooseWindow(const QString &key);
    Q_INVOKABLE void clearFilters();

Q_SIGNALS:
    void queryChanged();
    void filterChanged();
    void isSearchingChanged();
    void resultCountChanged();
    void trailingControlChanged();
    void queryEdited(const QString &text);
    void filterEdited(const quorvel::DocumentFilter &filter);
    void queryChange();
    void clear();

private:
    QString m_query;
    DocumentFilter m_filter;
    bool m_isSearching = false;
    int m_resultCount = 0;
    bool m_appeared = false;
};

} // namespace quorvel
