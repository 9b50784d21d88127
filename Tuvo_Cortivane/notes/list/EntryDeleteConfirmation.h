#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// The one question every list asks before a note is deleted. It is up while a note is pending; any way
// of closing it empties that. "Delete" closes it at once and deletes through the note editing service;
// the list hears `deleted` after the backend confirmed, or `deleteFailed` with the error's sentence.
class EntryDeleteConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list makes its delete confirmation.")
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY pendingEntryChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY pendingEntryChanged)

public:
    using DeleteEntry = std::function<QCoro::Task<>(QUuid)>;

    // No deleter: the shared note editing service's.
    explicit EntryDeleteConfirmation(DeleteEntry deleteEntry = nullptr, QObject *parent = nullptr);

    const std::optional<JournalEntry> &pendingEntry() const { return m_pendingEntry; }
    void askToDelete(const JournalEntry &entry);
    bool isOpen() const { return m_pendingEntry.has_value(); }
    // Writing true changes nothing: only a note opens the question.
    void setOpen(bool open);
    QString title() const;
    // “<display title>” can't be recovered.
    QString message() const;

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

    // The deletion "Delete" starts; it holds its own copy of the note's id.
    QCoro::Task<> deleteTask(QUuid entryId);

Q_SIGNALS:
    void pendingEntryChanged();
    void deleted(const QUuid &entryId);
    void deleteFailed(const QString &description);

private:
    DeleteEntry m_deleteEntry;
    std::optional<JournalEntry> m_pendingEntry;
};

} // namespace quorvel
