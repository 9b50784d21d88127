/*
 * Holds the messages of one chat in order and, apart from them, the cited sources keyed by message
 * id. Each change tells attached views which rows it touched, and countChanged follows once the
 * rows are in place. Because sources hang on the id and not on the row, they stay with their
 * message when rows move up or its text is replaced.
 */
#include "AskMessageListModel.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

int AskMessageListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a message, and a message has no children.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariantList AskMessageListModel::sourcesForQml(const QList<DodorChatSource> &sources)
{
    QVariantList list;
    for (const DodorChatSource &source : sources) {
        // A missing timestamp becomes an invalid QVariant, while a missing source type becomes an
        // empty string.
        list.append(QVariantMap{{u"id"_s, lowerText(source.id)},
                                {u"title"_s, source.title},
                                {u"timestamp"_s, source.timestamp ? QVariant(*source.timestamp) : QVariant()},
                                {u"sourceType"_s, source.sourceType.value_or(QString())}});
    }
    return list;
}

QVariant AskMessageListModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes of another model and rows out of range, so at() below can't run past the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole:
        return lowerText(message.id);
    case RoleRole:
        return message.role;
    case ContentRole:
        return message.content;
    case TimestampRole:
        return message.timestamp;
    case HasFailureRole:
        return message.failure.has_value();
    case FailureMessageRole:
        return message.failure ? message.failure->message : QString();
    case FailureRetryableRole:
        return message.failure && message.failure->retryable;
    case SourcesRole:
        // value() gives an empty list for a message without sources, and QML gets an empty array.
        return sourcesForQml(m_sources.value(message.id));
    default:
        return {};
    }
}

QHash<int, QByteArray> AskMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"},       {RoleRole, "role"},
            {ContentRole, "content"},           {TimestampRole, "timestamp"},
            {HasFailureRole, "hasFailure"},     {FailureMessageRole, "failureMessage"},
            {FailureRetryableRole, "failureRetryable"}, {SourcesRole, "sources"}};
}

void AskMessageListModel::resetTo(const QList<ChatMessage> &messages, const QHash<QUuid, QList<DodorChatSource>> &sources)
{
    // Compared before the assignment below overwrites the old size. Going from 3 messages to 3
    // others resets the rows but sends no countChanged.
    const bool countChanges = messages.size() != m_messages.size();
    beginResetModel();
    m_messages = messages;
    m_sources = sources;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void AskMessageListModel::append(const ChatMessage &message)
{
    // The new row's number is the old size: with 2 messages the insert is announced as row 2.
    // Views need that announcement before the list grows.
    const int row = int(m_messages.size());
    beginInsertRows({}, row, row);
    m_messages.append(message);
    endInsertRows();
    Q_EMIT countChanged();
}

void AskMessageListModel::replace(qsizetype row, const ChatMessage &message)
{
    // The row must exist, as it isn't checked here. No roles are named in the signal, which tells
    // views that all of them may have changed.
    m_messages[row] = message;
    const QModelIndex changed = index(int(row));
    Q_EMIT dataChanged(changed, changed);
}

void AskMessageListModel::remove(qsizetype row)
{
    beginRemoveRows({}, int(row), int(row));
    // The sources go first, because their key is read from the message that the next step removes.
    m_sources.remove(m_messages.at(row).id);
    m_messages.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

qsizetype AskMessageListModel::rowOf(const QUuid &id) const
{
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return row;
    }
    // No such message; setSources relies on this to skip the signal.
    return -1;
}

void AskMessageListModel::setSources(const QUuid &messageId, const QList<DodorChatSource> &sources)
{
    // An empty list deletes the entry, so the hash holds no empty lists from this path.
    if (sources.isEmpty())
        m_sources.remove(messageId);
    else
        m_sources.insert(messageId, sources);
    // Sources may arrive for an id that has no row; they are kept, and data() finds them once a
    // message with that id is there.
    if (const qsizetype row = rowOf(messageId); row >= 0) {
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, {SourcesRole});
    }
}

} // namespace quorvel
