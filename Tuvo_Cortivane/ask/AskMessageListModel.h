#pragma once

#include "assistant/DodorChatSource.h"
#include "notes/ChatMessage.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The messages of one Ask chat for QML. A change to one message signals only its row, so a streamed
// piece of text redraws one message.
class AskMessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AskDodorViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1, // lower-case id text
        RoleRole,                         // "user" or "assistant"
        ContentRole,
        TimestampRole,                    // QDateTime
        HasFailureRole,
        FailureMessageRole,
        FailureRetryableRole,
        SourcesRole,                      // list of maps: id, title, timestamp (QDateTime or null), sourceType
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_messages.size()); }

    const QList<ChatMessage> &messages() const { return m_messages; }
    const QHash<QUuid, QList<DodorChatSource>> &sourcesByMessage() const { return m_sources; }
    void resetTo(const QList<ChatMessage> &messages, const QHash<QUuid, QList<DodorChatSource>> &sources);
    void append(const ChatMessage &message);
    void replace(qsizetype row, const ChatMessage &message);
    void remove(qsizetype row);
    void setSources(const QUuid &messageId, const QList<DodorChatSource> &sources);

    static QVariantList sourcesForQml(const QList<DodorChatSource> &sources);

Q_SIGNALS:
    void countChanged();

private:
    qsizetype rowOf(const QUuid &id) const;

    QList<ChatMessage> m_messages;
    QHash<QUuid, QList<DodorChatSource>> m_sources;
};

} // namespace quorvel
