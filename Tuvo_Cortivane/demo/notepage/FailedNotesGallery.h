#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class Clock;

// The failed notes as the two lists show them, side by side: a notes-list row state per note (actions that
// change nothing) and the dashboard's recent-row reading of each, in the notes' order.
class FailedNotesGallery : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the failed-notes demonstration")
    Q_PROPERTY(QList<QObject *> listRows READ listRows CONSTANT)
    Q_PROPERTY(QVariantList recentRows READ recentRows CONSTANT)

public:
    FailedNotesGallery(const QList<JournalEntry> &notes, const Clock &clock, QObject *parent = nullptr);

    const QList<QObject *> &listRows() const { return m_listRows; }
    const QVariantList &recentRows() const { return m_recentRows; }

private:
    QList<QObject *> m_listRows;
    QVariantList m_recentRows;
};

} // namespace quorvel
