/*
 * Answers for one row by comparing its record id with the hovered and copied ids its page holds.
 * The row stores neither state: pointer and copy calls go to the page, whose signals come back as
 * stateChanged and make the bindings read again.
 */
#include "DictationRecordRowState.h"

#include "DictationHistoryView.h"

namespace quorvel {

DictationRecordRowState::DictationRecordRowState(QObject *parent)
    : QObject(parent)
{
}

void DictationRecordRowState::setPage(DictationHistoryView *page)
{
    if (page == m_page)
        return;
    // Without this, the former page's changes would still signal this row.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (m_page) {
        connect(m_page, &DictationHistoryView::hoveredRecordIdChanged, this, &DictationRecordRowState::stateChanged);
        connect(m_page, &DictationHistoryView::copiedRecordIdChanged, this, &DictationRecordRowState::stateChanged);
    }
    // A new page can change the hovered and copied answers too, so both signals go out.
    Q_EMIT pageChanged();
    Q_EMIT stateChanged();
}

void DictationRecordRowState::setRecordId(const QString &recordId)
{
    if (recordId == m_recordId)
        return;
    m_recordId = recordId;
    Q_EMIT recordIdChanged();
    Q_EMIT stateChanged();
}

void DictationRecordRowState::setIsPolish(bool isPolish)
{
    if (isPolish == m_isPolish)
        return;
    m_isPolish = isPolish;
    Q_EMIT isPolishChanged();
}

bool DictationRecordRowState::hovered() const
{
    // The id check keeps a row that has no id yet from matching a page whose hovered id is empty.
    return m_page && !m_recordId.isEmpty() && m_page->hoveredRecordId() == m_recordId;
}

bool DictationRecordRowState::copied() const
{
    return m_page && !m_recordId.isEmpty() && m_page->copiedRecordId() == m_recordId;
}

QString DictationRecordRowState::copySymbol() const
{
    return copied() ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

QString DictationRecordRowState::copyTooltip() const
{
    return copied() ? QStringLiteral("Copied") : QStringLiteral("Copy");
}

QString DictationRecordRowState::secondCopyTitle() const
{
    return m_isPolish ? QStringLiteral("Copy original") : QStringLiteral("Copy raw transcript");
}

void DictationRecordRowState::pointerEntered()
{
    if (m_page)
        m_page->hoverEntered(m_recordId);
}

void DictationRecordRowState::pointerLeft()
{
    if (m_page)
        m_page->hoverLeft(m_recordId);
}

void DictationRecordRowState::copy(const QString &text)
{
    // "Copied" appears once the page's copiedRecordId equals this row's id; nothing is set here.
    if (m_page)
        m_page->copy(text, m_recordId);
}

} // namespace quorvel
