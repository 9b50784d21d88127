#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class MeetingCompanionSession;

// The companion's attachment chips as rows: every image, then every document, then every link, each in the
// draft's order. The draft changes on every keystroke of the notes, so rows are compared by id and only
// what changed is announced: a chip being drawn is never rebuilt.
class CompanionAttachmentsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by MeetingCompanionPanelState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { idRole = Qt::UserRole + 1, kindRole, labelRole, helpRole, stateRole, readableRole, imageRole, hasPictureRole };

    struct Row
    {
        QUuid id;
        QString kind; // "image", "document", "link"
        QString label;
        QString help;
        QString state; // "pending", "failed", "uploaded"; empty for links
        bool readable = true;
        QImage image;
        bool operator==(const Row &) const = default;
    };

    explicit CompanionAttachmentsModel(MeetingCompanionSession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return m_rows; }

    // The chip's remove button: the session's removal for its kind.
    Q_INVOKABLE void remove(const QString &id);

Q_SIGNALS:
    void countChanged();

private:
    void refresh();
    QList<Row> rowsOfDraft();

    QPointer<MeetingCompanionSession> m_session;
    QList<Row> m_rows;
    // Thumbnails are made once per image.
    QHash<QUuid, QImage> m_thumbnails;
};

} // namespace quorvel
