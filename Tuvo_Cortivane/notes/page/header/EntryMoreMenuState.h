#pragma once

#include "EntryMoreMenuItems.h"
#include "EntryMoreMenuTasks.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The more-menu of a note page over its page model: the rows and help text follow the page, and each
// choice changes the page, asks the host, or starts a task that lands in the page. The host answers
// `completed` (or sets onComplete from C++ to be awaited) and `linkNoteRequested`.
class EntryMoreMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY rowsChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY rowsChanged)
    Q_PROPERTY(bool deleteConfirmShowing READ deleteConfirmShowing NOTIFY rowsChanged)

public:
    explicit EntryMoreMenuState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    ChatDetailViewModel *page() const { return m_page; }

    QList<EntryMoreMenuItems::Row> rows() const;
    QVariantList rowList() const { return EntryMoreMenuItems::toVariantList(rows()); }
    QString helpText() const;
    bool deleteConfirmShowing() const;

    // None: the page's edit service and the shared gateway and collaboration service.
    void setServices(std::optional<EntryMoreMenuTasks::Services> services) { m_services = std::move(services); }
    // None: `completed` is emitted and nothing is awaited.
    void setOnComplete(EntryMoreMenuTasks::OnComplete onComplete) { m_onComplete = std::move(onComplete); }

    // A row's item name; a disabled or absent item does nothing.
    Q_INVOKABLE void choose(const QString &item);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

Q_SIGNALS:
    void pageChanged();
    void rowsChanged();
    void linkNoteRequested();
    // "deleted" or "regenerated".
    void completed(const QString &action);

private:
    void watch();
    EntryMoreMenuTasks::Services services() const;
    EntryMoreMenuTasks::OnComplete onComplete();

    QPointer<ChatDetailViewModel> m_page;
    QList<QMetaObject::Connection> m_watches;
    std::optional<EntryMoreMenuTasks::Services> m_services;
    EntryMoreMenuTasks::OnComplete m_onComplete;
};

} // namespace quorvel
