#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class ChatDetailViewModel;

// The add row of a note's to-dos and the ids of the rows to show. The fields empty only after a
// successful add; a failed one keeps what was typed (the page model shows why).
class ManualTasksSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString newTitle READ newTitle WRITE setNewTitle NOTIFY newTitleChanged)
    Q_PROPERTY(QString newDescription READ newDescription WRITE setNewDescription NOTIFY newDescriptionChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY newTitleChanged)
    Q_PROPERTY(QStringList taskIds READ taskIds NOTIFY taskIdsChanged)

public:
    explicit ManualTasksSectionState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const QString &newTitle() const { return m_newTitle; }
    void setNewTitle(const QString &text);
    const QString &newDescription() const { return m_newDescription; }
    void setNewDescription(const QString &text);
    bool canAdd() const;
    QStringList taskIds() const;

    // One add at a time: Return or Add while a to-do is being written does nothing.
    Q_INVOKABLE void addTodo();

Q_SIGNALS:
    void pageChanged();
    void newTitleChanged();
    void newDescriptionChanged();
    void taskIdsChanged();

private:
    static QCoro::Task<> runAdd(std::shared_ptr<ChatDetailViewModel> page, QPointer<ManualTasksSectionState> section,
                                QString title, QString description);

    QPointer<ChatDetailViewModel> m_page;
    QString m_newTitle;
    QString m_newDescription;
    bool m_isAdding = false;
};

} // namespace quorvel
