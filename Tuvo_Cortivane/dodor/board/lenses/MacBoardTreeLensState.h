#pragma once

#include "boards/ProjectBoard.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

// The tree lens: the open board's themes as collapsible groups of notes with their open tasks, the notes
// of no theme last under "Unsorted", then the open tasks of no note. Only the expanded groups are kept.
class MacBoardTreeLensState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A ProjectBoard.
    Q_PROPERTY(QVariant board READ boardValue WRITE setBoardValue NOTIFY changed)
    // Each group: key, title, emoji, contextLabel, count, expanded, entries (id, title, dateText, tasks).
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // Each: id, title.
    Q_PROPERTY(QVariantList standaloneTasks READ standaloneTasks NOTIFY changed)

public:
    static inline const QString unsortedKey = QStringLiteral("__unsorted__");

    explicit MacBoardTreeLensState(QObject *parent = nullptr);

    QVariant boardValue() const { return QVariant::fromValue(m_board); }
    void setBoardValue(const QVariant &board);
    void setBoard(ProjectBoard board);
    const QSet<QString> &expanded() const { return m_expanded; }

    QVariantList groups() const;
    QVariantList standaloneTasks() const;

    Q_INVOKABLE void toggleGroup(const QString &key);
    // A note row was clicked.
    Q_INVOKABLE void selectEntry(const QString &entryId);

Q_SIGNALS:
    void changed();
    void entrySelected(const QString &entryId);

private:
    ProjectBoard m_board;
    QSet<QString> m_expanded;
};

} // namespace quorvel
