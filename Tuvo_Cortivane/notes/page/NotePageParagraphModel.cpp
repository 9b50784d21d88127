#include "NotePageParagraphModel.h"

#include "NotePageFormat.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>

#include <algorithm>
#include <cmath>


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
    const qsizetype head = headLength(m_viewSize, m_pixelSize);
    if (m_text.size() <= head) {
        setRows(NotePageFormat::paragraphs(m_text, m_reflow));
        setComplete(true);
        return;
    }
    QStringList beginning = NotePageFormat::headParagraphs(m_text, m_reflow, head);
    if (beginning.isEmpty()) {
        // One paragraph longer than the beginning, not cut at sentences: nothing to show sooner.
        setRows(NotePageFormat::paragraphs(m_text, m_reflow));
        setComplete(true);
        return;
    }
    setRows(std::move(beginning));
    setComplete(false);
    // Pure text work on the pool; the cut is kept for the next showing as well.
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        finish(generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&NotePageFormat::paragraphs, m_text, m_reflow));
}

qsizetype NotePageParagraphModel::headLength(QSizeF size, qreal pixelSize)
{
    if (size.width() <= 0 || size.height() <= 0 || pixelSize <= 0)
        return headCharacters;
    // Narrow letters and lines without their spacing over-count a screen: safe, the beginning must cover it.
    const double perLine = std::ceil(size.width() / (0.45 * pixelSize));
    const double lines = std::ceil(size.height() / (1.2 * pixelSize));
    constexpr double shortNote = 2000;
    return qsizetype(std::clamp(2 * perLine * lines, shortNote, double(headCharacters)));
}

void NotePageParagraphModel::setViewSize(QSizeF size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    Q_EMIT viewSizeChanged();
}

void NotePageParagraphModel::setPixelSize(qreal size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    Q_EMIT pixelSizeChanged();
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
