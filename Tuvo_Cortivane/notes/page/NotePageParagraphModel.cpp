#include "NotePageParagraphModel.h"

#include "NotePageFormat.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>


namespace quorvel {

NotePageParagraphModel::NotePageParagraphModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NotePageParagraphModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    rebuild();
}

void NotePageParagraphModel::setReflow(bool reflow)
{
    if (reflow == m_reflow)
        return;
    m_reflow = reflow;
    Q_EMIT reflowChanged();
    rebuild();
}

void NotePageParagraphModel::classBegin()
{
    m_building = true;
}

void NotePageParagraphModel::componentComplete()
{
    m_building = false;
    rebuild();
}

void NotePageParagraphModel::rebuild()
{
    // Text and reflow arrive one after the other when the page is made: one cut for both.
    if (m_building)
        return;
    const quint64 generation = ++m_generation;
    m_pendingRest.reset();
    if (std::optional<QStringList> cut = NotePageFormat::cutBefore(m_text, m_reflow)) {
        setRows(std::move(*cut));
        setComplete(true);
        return;
    }
    if (m_text.size() <= headCharacters) {
        setRows(NotePageFormat::paragraphs(m_text, m_reflow));
        setComplete(true);
        return;
    }
    QStringList head = NotePageFormat::headParagraphs(m_text, m_reflow, headCharacters);
    if (head.isEmpty()) {
        // One paragraph longer than the beginning, not cut at sentences: nothing to show sooner.
        setRows(NotePageFormat::paragraphs(m_text, m_reflow));
        setComplete(true);
        return;
    }
    setRows(std::move(head));
    setComplete(false);
    // Pure text work on the pool; the cut is kept for the next showing as well.
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        finish(generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&NotePageFormat::paragraphs, m_text, m_reflow));
}

void NotePageParagraphModel::setHoldRest(bool hold)
{
    if (hold == m_holdRest)
        return;
    m_holdRest = hold;
    Q_EMIT holdRestChanged();
    if (!hold && m_pendingRest) {
        const QStringList whole = *std::exchange(m_pendingRest, std::nullopt);
        finish(m_generation, whole);
    }
}

void NotePageParagraphModel::finish(quint64 generation, const QStringList &whole)
{
    if (generation != m_generation)
        return;
    if (m_holdRest) {
        m_pendingRest = whole;
        return;
    }
    // Once, as a whole: rows appended under a list that follows its page would move the page's height
    // and the list's place in it against each other while the list lays them out.
    if (whole != m_rows)
        setRows(whole);
    setComplete(true);
}

void NotePageParagraphModel::setRows(QStringList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void NotePageParagraphModel::setComplete(bool complete)
{
    if (complete == m_complete)
        return;
    m_complete = complete;
    Q_EMIT completeChanged();
}

int NotePageParagraphModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotePageParagraphModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != paragraphTextRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> NotePageParagraphModel::roleNames() const
{
    return {{paragraphTextRole, "paragraphText"}};
}

} // namespace quorvel
