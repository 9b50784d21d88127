/*
 * Mirrors the session's draft into list rows with targeted row signals instead of a model reset.
 * Each draftChanged runs refresh, which has rowsOfDraft build the complete wanted list and then
 * edits m_rows step by step until it matches. Removal goes the other way: remove only tells the
 * session, and m_rows changes when the draft's signal comes back through refresh. Structural edits
 * sit between their begin and end calls, as attached views require.
 */
#include "CompanionAttachmentsModel.h"

#include "MeetingCompanionSession.h"

#include <QtCore/QUrl>

#include <algorithm>

#include <variant>

namespace quorvel {

namespace {

constexpr int chipThumbnailSide = 104; // twice the chip, for sharp pictures on dense screens

// Whatever is neither uploaded nor failed is shown as pending.
QString chipStateText(const MeetingCompanionDraft::UploadState &state)
{
    if (std::holds_alternative<MeetingCompanionDraft::Uploaded>(state))
        return QStringLiteral("uploaded");
    if (std::holds_alternative<MeetingCompanionDraft::Failed>(state))
        return QStringLiteral("failed");
    return QStringLiteral("pending");
}

// Prefers a non-empty title, then the host; text from which QUrl gets no host is shown whole.
QString chipLinkLabel(const MeetingCompanionDraft::LinkDraft &link)
{
    if (link.title && !link.title->isEmpty())
        return *link.title;
    const QString host = QUrl(link.url).host();
    return host.isEmpty() ? link.url : host;
}

} // namespace

CompanionAttachmentsModel::CompanionAttachmentsModel(MeetingCompanionSession *session, QObject *parent)
    : QAbstractListModel(parent)
    , m_session(session)
{
    if (session)
        connect(session, &MeetingCompanionSession::draftChanged, this, &CompanionAttachmentsModel::refresh);
    // The draft may already hold attachments, so the rows are filled once without waiting for a
    // signal.
    refresh();
}

int CompanionAttachmentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CompanionAttachmentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case idRole: return row.id.toString(QUuid::WithoutBraces);
    case kindRole: return row.kind;
    case labelRole: return row.label;
    case helpRole: return row.help;
    case stateRole: return row.state;
    case readableRole: return row.readable;
    case imageRole: return row.image;
    case hasPictureRole: return !row.image.isNull();
    default: return {};
    }
}

QHash<int, QByteArray> CompanionAttachmentsModel::roleNames() const
{
    return {{idRole, "itemId"},     {kindRole, "kind"},         {labelRole, "label"}, {helpRole, "help"},
            {stateRole, "uploadState"}, {readableRole, "readable"}, {imageRole, "image"},
            {hasPictureRole, "hasPicture"}};
}

// Builds the wanted rows from scratch without touching m_rows; the thumbnail cache is the only
// member it changes. Without a session the list is empty, which makes refresh remove every row.
QList<CompanionAttachmentsModel::Row> CompanionAttachmentsModel::rowsOfDraft()
{
    QList<Row> rows;
    if (!m_session)
        return rows;
    const MeetingCompanionDraft &draft = m_session->draft();
    QHash<QUuid, QImage> thumbnails;
    for (const MeetingCompanionDraft::ImageDraft &image : draft.images) {
        QImage thumbnail = m_thumbnails.value(image.id);
        // A missing preview is stored as a null picture and asked for again at the next refresh,
        // so one that arrives late can still show. A 400x200 preview becomes 208x104: the shorter
        // side is brought to 104 and nothing is cropped here.
        if (thumbnail.isNull()) {
            if (const std::optional<QImage> preview = m_session->imagePreview(image.id))
                thumbnail = preview->scaled(chipThumbnailSide, chipThumbnailSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        }
        thumbnails.insert(image.id, thumbnail);
        rows.append({image.id, QStringLiteral("image"), {}, {}, chipStateText(image.state), true, thumbnail});
    }
    // The new map holds only images still in the draft, so thumbnails of removed ones are let go.
    m_thumbnails = std::move(thumbnails);
    for (const MeetingCompanionDraft::DocumentDraft &document : draft.documents) {
        const bool readable = document.charCount > 0;
        const QString help = readable
            ? document.name
            : document.name + QStringLiteral(" — no readable text (likely a scan); it will attach but can't feed the summary");
        rows.append({document.id, QStringLiteral("document"), document.name, help, chipStateText(document.state), readable, {}});
    }
    for (const MeetingCompanionDraft::LinkDraft &link : draft.links)
        rows.append({link.id, QStringLiteral("link"), chipLinkLabel(link), link.url, {}, true, {}});
    return rows;
}

void CompanionAttachmentsModel::refresh()
{
    const QList<Row> next = rowsOfDraft();
    const qsizetype before = m_rows.size();
    // Removed rows first (ids keep their relative order), from the end so indexes stay valid.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const QUuid id = m_rows[i].id;
        const bool kept = std::any_of(next.begin(), next.end(), [&](const Row &row) { return row.id == id; });
        if (!kept) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // At the top of each pass the rows before i already match next. With rows A, B, C and next C,
    // A, D: B was removed above, C moves from 1 to 0, A then matches, and D is inserted at 2.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].id == next[i].id) {
            // Same id but new content, such as pending turning into uploaded: the row is updated
            // in place and keeps its position.
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        // A row further down moves up into its place; only a new one is inserted.
        qsizetype found = -1;
        for (qsizetype j = i + 1; j < m_rows.size() && found < 0; ++j) {
            if (m_rows[j].id == next[i].id)
                found = j;
        }
        if (found >= 0) {
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_rows.move(found, i);
            endMoveRows();
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_rows.insert(i, next[i]);
        endInsertRows();
    }
    // A row listed twice before and once now is left behind the placed ones.
    if (m_rows.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows.remove(next.size(), m_rows.size() - next.size());
        endRemoveRows();
    }
    // Compared with the starting size, so a refresh that swaps one chip for another does not
    // announce a new count.
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

void CompanionAttachmentsModel::remove(const QString &id)
{
    const QUuid uuid(id);
    for (const Row &row : std::as_const(m_rows)) {
        if (row.id != uuid || !m_session)
            continue;
        if (row.kind == QLatin1String("image"))
            m_session->removeImage(uuid);
        else if (row.kind == QLatin1String("document"))
            m_session->removeDocument(uuid);
        else
            m_session->removeLink(uuid);
        // The session call may run refresh before it returns and so change m_rows; leaving at once
        // keeps the loop from touching row or its iterator again.
        return;
    }
}

} // namespace quorvel
