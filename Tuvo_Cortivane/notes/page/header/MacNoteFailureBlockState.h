#pragma once

#include "notes/EntryFailure.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The block of a note that failed to process: its classified failure, and for a user who may act the one
// remedy that fits (process or transcribe again, or delete). Retry and delete belong to the page.
class MacNoteFailureBlockState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY contentChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY contentChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY contentChanged)
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY contentChanged)
    // "retry", "delete" or "" (nothing to offer, or the user may not act).
    Q_PROPERTY(QString action READ action NOTIFY contentChanged)
    Q_PROPERTY(QString retryTip READ retryTip NOTIFY contentChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY contentChanged)

public:
    explicit MacNoteFailureBlockState(QObject *parent = nullptr);

    // What the action row offers for a remedy; "" when the user may not act.
    static QString action(const EntryFailure::Remedy &remedy, bool canAct);
    static QString retryTip(const EntryFailure::Remedy &remedy);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const std::optional<EntryFailure> &failure() const { return m_failure; }
    bool hasFailure() const { return m_failure.has_value(); }
    QString headline() const { return m_failure ? m_failure->headline : QString(); }
    QString reason() const { return m_failure ? m_failure->reason : QString(); }
    QString symbolName() const { return m_failure ? m_failure->symbolName : QString(); }
    // The owner acts on the note.
    bool canAct() const;
    QString action() const;
    QString retryTip() const;
    bool isRetrying() const;

    Q_INVOKABLE void retry();
    // The page asks before it deletes.
    Q_INVOKABLE void requestDelete();

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    void refresh();

    QPointer<ChatDetailViewModel> m_page;
    std::optional<EntryFailure> m_failure;
};

} // namespace quorvel
