#pragma once

#include "AskDodorViewModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class NotificationCenter;

// The Ask screen over one chat model: the texts of its scope, whether a question can be sent, the seed
// question sent once, copying and opening cited notes. It keeps no chat data of its own.
class AskDodorViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::AskDodorViewModel *vm READ vm WRITE setVm NOTIFY vmChanged)
    Q_PROPERTY(QString seedPrompt READ seedPrompt WRITE setSeedPrompt NOTIFY seedPromptChanged)
    Q_PROPERTY(bool seedSent READ seedSent NOTIFY seedSentChanged)
    // "everything", "pinned" or "project".
    Q_PROPERTY(QString scope READ scope NOTIFY vmChanged)
    Q_PROPERTY(QString navigationTitle READ navigationTitle NOTIFY textsChanged)
    Q_PROPERTY(QString projectHeaderName READ projectHeaderName NOTIFY textsChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY vmChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY textsChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY vmChanged)
    Q_PROPERTY(QStringList seedPrompts READ seedPrompts NOTIFY vmChanged)
    Q_PROPERTY(int emptyTopPadding READ emptyTopPadding NOTIFY vmChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool newChatEnabled READ newChatEnabled NOTIFY stateChanged)

public:
    explicit AskDodorViewState(QObject *parent = nullptr);

    // Tests give their own centre; the app posts on the shared one.
    void setNotificationCenter(NotificationCenter *center) { m_notifications = center; }

    AskDodorViewModel *vm() const { return m_vm; }
    void setVm(AskDodorViewModel *vm);
    const QString &seedPrompt() const { return m_seedPrompt; }
    void setSeedPrompt(const QString &prompt);
    bool seedSent() const { return m_seedSent; }

    QString scope() const;
    QString navigationTitle() const;
    QString projectHeaderName() const;
    QString bannerText() const;
    QString emptyTitle() const;
    QString emptyLine() const;
    QStringList seedPrompts() const;
    int emptyTopPadding() const { return scope() == u"project" ? 30 : 60; }
    bool canSend() const;
    bool newChatEnabled() const;

    // The screen was shown: the seed question goes out once.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void send();
    Q_INVOKABLE void sendPrompt(const QString &prompt);
    Q_INVOKABLE void copyMessage(const QString &content);
    Q_INVOKABLE void openSource(const QString &entryId);

Q_SIGNALS:
    void vmChanged();
    void seedPromptChanged();
    void seedSentChanged();
    void textsChanged();
    void stateChanged();
    // Every change of the message list: the view scrolls to its end.
    void scrollToEndRequested();
    // The project sheet closes.
    void dismissRequested();

private:
    QPointer<AskDodorViewModel> m_vm;
    QString m_seedPrompt;
    bool m_seedSent = false;
    NotificationCenter *m_notifications = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel
