#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quorvel {

// One call held until the user answers the consent question.
struct BufferedItem
{
    enum class Kind { event, people };

    Kind kind = Kind::event;
    QString name; // empty for people items
    QMap<QString, QString> stringProps;
    QMap<QString, qint64> intProps;
    QMap<QString, double> doubleProps;
    QMap<QString, bool> boolProps;
    QMap<QString, QDateTime> dateProps; // seconds since 2001-01-01 in the file
    QDateTime timestamp;

    // Sorts each value by its type (text, bool, integer, number, date); a UUID as upper-case text.
    // Other values are dropped: their description could carry user text.
    static BufferedItem make(Kind kind, const QString &name, const QVariantMap &properties, const QDateTime &now);
    // The item's properties as one map, in the file's order of maps; later maps win on equal keys.
    QVariantMap properties() const;

    friend bool operator==(const BufferedItem &, const BufferedItem &) = default;
};

// The buffer file's array; any damage (not JSON, an item without one of its eight keys, another kind)
// makes the whole file count as empty.
QList<BufferedItem> decodeBufferedItems(const QByteArray &bytes);
QByteArray encodeBufferedItems(const QList<BufferedItem> &items);

} // namespace quorvel
