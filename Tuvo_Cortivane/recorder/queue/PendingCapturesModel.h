#pragma once

#include "capture/PendingCapture.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class CaptureUploadQueue;
class Clock;

// The recordings waiting on this computer, one row each in the queue's order, for the notes list. Rows
// follow the queue's published items and its running upload, diffed by capture id. A model made in QML
// without a queue takes the app's. A row offers Retry or Upload, Show in Folder, and Delete after a
// confirmation (PendingCaptureRow.qml in PendingCapturesSection.qml).
class PendingCapturesModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CaptureIdRole = Qt::UserRole + 1, // upper-case id text
        TitleRole,
        DetailRole,      // duration · date
        StatusRole,
        StatusToneRole,  // "brand", "secondary" or "warning"
        SymbolRole,
        UploadTitleRole, // "Retry", "Upload" or empty
        IsUploadingRole,
    };

    explicit PendingCapturesModel(QObject *parent = nullptr);
    PendingCapturesModel(CaptureUploadQueue &queue, const Clock &clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // "Retry" or "Upload", by the capture's status.
    Q_INVOKABLE void upload(const QString &captureId);
    Q_INVOKABLE void showInFolder(const QString &captureId);
    Q_INVOKABLE void remove(const QString &captureId);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        PendingCapture capture;
        bool isUploading = false;
    };
    void setQueue(CaptureUploadQueue *queue);
    void sync();
    QVariant value(const Row &row, int role) const;

    QPointer<CaptureUploadQueue> m_queue;
    const Clock *m_clock = nullptr;
    QList<Row> m_rows;
};

} // namespace quorvel
