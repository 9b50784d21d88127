#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

class ChatDetailViewModel;

// What a labelled copy of a note page's header shows for its page model: the note's display title and the
// symbol of where it came from (demonstrations lay several side by side).
class EntryPageDemoRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY contentChanged)
    Q_PROPERTY(QString originSymbol READ originSymbol NOTIFY contentChanged)

public:
    explicit EntryPageDemoRowState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    QString displayTitle() const;
    QString originSymbol() const;

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
};

} // namespace quorvel
