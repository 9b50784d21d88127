/*
 * Presents the upload queue's captures as a flat list model for a view. Changes flow one way: the
 * queue's signals lead to sync(), which compares the queue's items with the rows held here and
 * reports just the differences. User actions go the other way, straight to the queue, and the rows
 * change only when the queue signals back. The rows are copies, so data() never asks the queue.
 */
#include "PendingCapturesModel.h"

#include "AppCaptureUploadQueue.h"
#include "CaptureUploadQueue.h"
#include "PendingCaptureRowText.h"

#include "support/Clock.h"
#include "support/UuidText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

// Starts without a queue and therefore empty; componentComplete() attaches the shared one.
PendingCapturesModel::PendingCapturesModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(&Clock::system())
{
}

PendingCapturesModel::PendingCapturesModel(CaptureUploadQueue &queue, const Clock &clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(&clock)
{
    setQueue(&queue);
}

// A queue that was set earlier is kept; the shared one is only the default.
void PendingCapturesModel::componentComplete()
{
    if (!m_queue)
        setQueue(&AppCaptureUploadQueue::shared().queue());
}

// The old queue is disconnected first, or its signals would go on triggering sync(). A null queue
// empties the list.
void PendingCapturesModel::setQueue(CaptureUploadQueue *queue)
{
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    m_queue = queue;
    if (m_queue) {
        connect(m_queue, &CaptureUploadQueue::itemsChanged, this, &PendingCapturesModel::sync);
        connect(m_queue, &CaptureUploadQueue::activeIdChanged, this, &PendingCapturesModel::sync);
    }
    sync();
}

// Edits the rows step by step instead of resetting the model, so a view can keep its scroll
// position and row items.
void PendingCapturesModel::sync()
{
    QList<Row> next;
    if (m_queue) {
        const std::optional<QUuid> active = m_queue->activeId();
        // `active` may be empty, and an empty optional equals no id, so no row is then marked as
        // uploading.
        for (const PendingCapture &capture : m_queue->items())
            next.append(Row{capture, active == capture.id});
    }
    const int before = count();

    // Rows whose capture left the queue go first, from the end so the indexes hold.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const QUuid id = m_rows[i].capture.id;
        const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const Row &row) { return row.capture.id == id; });
        if (!kept) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then each position takes its capture: unchanged, moved up from further down, or new.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const Row &wanted = next[i];
        if (i < m_rows.size() && m_rows[i].capture.id == wanted.capture.id) {
            if (!(m_rows[i].capture == wanted.capture) || m_rows[i].isUploading != wanted.isUploading) {
                m_rows[i] = wanted;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        // Only rows after i are searched, since those before it are already in place. With rows A,
        // B, C and the queue now C, A: B was removed above, C is found at 1 and moved to 0, and A
        // then matches at 1.
        qsizetype found = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows[j].capture.id == wanted.capture.id) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_rows.move(found, i);
            endMoveRows();
            // The capture may have changed as well as moved, so its content is replaced and
            // reported too.
            m_rows[i] = wanted;
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, wanted);
            endInsertRows();
        }
    }
    // A capture listed twice before and once now leaves its extra row behind the placed ones.
    if (m_rows.size() > next.size()) {
        // Rows A, A with the queue now holding one A: row 0 matches, the size is 2 against 1, and
        // row 1 is removed here.
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows.remove(next.size(), m_rows.size() - next.size());
        endRemoveRows();
    }
    // Compares only the totals: one capture gone and another added sends no countChanged.
    if (count() != before)
        Q_EMIT countChanged();
}

int PendingCapturesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent gets 0.
    return parent.isValid() ? 0 : count();
}

QVariant PendingCapturesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_rows[index.row()], role);
}

QVariant PendingCapturesModel::value(const Row &row, int role) const
{
    const PendingCapture &capture = row.capture;
    switch (role) {
    case CaptureIdRole:
        return upperText(capture.id);
    case TitleRole:
        return PendingCaptureRowText::title(capture);
    case DetailRole:
        return PendingCaptureRowText::durationText(capture.durationSeconds) + u" · "_s
               + PendingCaptureRowText::dateText(capture.recordedAt, *m_clock);
    case StatusRole:
        return PendingCaptureRowText::statusLine(capture, row.isUploading).text;
    case StatusToneRole:
        return PendingCaptureRowText::toString(PendingCaptureRowText::statusLine(capture, row.isUploading).tone);
    case SymbolRole:
        return PendingCaptureRowText::symbolName(capture.kind);
    case UploadTitleRole:
        return PendingCaptureRowText::uploadButtonTitle(capture);
    case IsUploadingRole:
        return row.isUploading;
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingCapturesModel::roleNames() const
{
    return {{CaptureIdRole, "captureId"},   {TitleRole, "title"},   {DetailRole, "detail"},
            {StatusRole, "status"},         {StatusToneRole, "statusTone"},
            {SymbolRole, "symbol"},         {UploadTitleRole, "uploadTitle"},
            {IsUploadingRole, "isUploading"}};
}

// The row's state picks the queue call: a recovered capture is confirmed, a waiting one retried.
// An unrecoverable capture, an unknown id or text that is no UUID does nothing.
void PendingCapturesModel::upload(const QString &captureId)
{
    const std::optional<QUuid> id = parseUuidText(captureId);
    if (!m_queue || !id)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.capture.id != *id)
            continue;
        if (row.capture.status.state == PendingCapture::Status::Case::awaitingConfirmation)
            m_queue->uploadRecovered(*id);
        else if (row.capture.status.state == PendingCapture::Status::Case::waiting)
            m_queue->retry(*id);
        // Leaves the loop at once, as the queue's signals may already have changed m_rows through
        // sync().
        return;
    }
}

void PendingCapturesModel::showInFolder(const QString &captureId)
{
    if (const std::optional<QUuid> id = parseUuidText(captureId); m_queue && id)
        m_queue->revealInFileManager(*id);
}

void PendingCapturesModel::remove(const QString &captureId)
{
    // The row is not removed here; it goes when the queue reports its changed items.
    if (const std::optional<QUuid> id = parseUuidText(captureId); m_queue && id)
        m_queue->deleteCapture(*id);
}

} // namespace quorvel
