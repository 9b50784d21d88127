#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The Ask screen's chat of one scope. So far only the scope it was asked for; the chat comes with Ask's issue.
class AskDodorViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AskSessionStore")
    Q_PROPERTY(QString projectId READ projectId CONSTANT)
    Q_PROPERTY(QString projectName READ projectName CONSTANT)
    Q_PROPERTY(QStringList pinnedEntryIds READ pinnedEntryIds CONSTANT)

public:
    AskDodorViewModel(QString projectId, QString projectName, QStringList pinnedEntryIds, QObject *parent = nullptr);

    const QString &projectId() const { return m_projectId; }
    const QString &projectName() const { return m_projectName; }
    const QStringList &pinnedEntryIds() const { return m_pinnedEntryIds; }

private:
    QString m_projectId;
    QString m_projectName;
    QStringList m_pinnedEntryIds;
};

// The live Ask chats by scope (project, and the set of pinned notes).
class AskSessionStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static AskSessionStore &shared();
    static AskSessionStore *create(QQmlEngine *, QJSEngine *);

    // The live chat of that scope, made on first use; empty texts for no project. The set of pinned notes
    // counts, not their order.
    Q_INVOKABLE quorvel::AskDodorViewModel *model(const QString &projectId, const QString &projectName,
                                                  const QStringList &pinnedEntryIds);

private:
    QHash<QString, AskDodorViewModel *> m_models;
};

} // namespace quorvel
