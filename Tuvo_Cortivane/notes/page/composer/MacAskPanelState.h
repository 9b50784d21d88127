#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

class ChatDetailViewModel;

// The Ask panel of one note: the note's chat, the suggested questions while it is empty, the question
// field and its send. After an answer the field is cleared only if it still holds the question sent.
class MacAskPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY pageChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY pageChanged)
    Q_PROPERTY(QString readingLine READ readingLine NOTIFY pageChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY pageChanged)
    Q_PROPERTY(bool showsIntro READ showsIntro NOTIFY contentChanged)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY contentChanged)
    Q_PROPERTY(bool isAsking READ isAsking NOTIFY contentChanged)
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)

public:
    explicit MacAskPanelState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const QString &question() const { return m_question; }
    void setQuestion(const QString &question);

    // "meeting" for a meeting note, "note" for any other.
    QString noun() const;
    QString intro() const;
    QString placeholder() const;
    QString readingLine() const;
    QStringList suggestions() const;
    bool showsIntro() const;
    // [{id, isUser, content}] in the chat's order.
    QVariantList messages() const;
    bool isAsking() const;
    QString error() const;
    bool canSend() const;

    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void close();
    // An answer's "Copy": its Markdown as rich and plain text.
    Q_INVOKABLE static void copyAnswer(const QString &markdown);

    QCoro::Task<> sendQuestion(QString text);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();
    void questionChanged();
    void canSendChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QString m_question;
};

} // namespace quorvel
