/*
 * Runs the add row of a note's to-dos and lists the ids of the rows to show. addTodo hands copies
 * of both fields to the runAdd coroutine, which owns a share of the page model while the write
 * runs but holds the section only weakly. m_isAdding covers that wait and turns further adds away.
 * The ids are read afresh from the page's entry on every call, with no list kept here.
 */
#include "ManualTasksSectionState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"

#include "support/FireAndForget.h"
#include "support/TextRules.h"

namespace quorvel {

QCoro::Task<> ManualTasksSectionState::runAdd(std::shared_ptr<ChatDetailViewModel> page,
                                              QPointer<ManualTasksSectionState> section, QString title,
                                              QString description)
{
    QCoro::Task<bool> adding = page->tasks().addTask(title, description);
    const bool added = co_await std::move(adding);
    // The section may be destroyed during the wait; the QPointer is then null and no member may be
    // touched.
    if (!section)
        co_return;
    section->m_isAdding = false;
    if (added) {
        section->setNewTitle(QString());
        section->setNewDescription(QString());
    }
}

ManualTasksSectionState::ManualTasksSectionState(QObject *parent)
    : QObject(parent)
{
}

QObject *ManualTasksSectionState::pageObject() const
{
    return m_page.data();
}

void ManualTasksSectionState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &ManualTasksSectionState::taskIdsChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT taskIdsChanged();
}

void ManualTasksSectionState::setNewTitle(const QString &text)
{
    if (m_newTitle == text)
        return;
    m_newTitle = text;
    Q_EMIT newTitleChanged();
}

void ManualTasksSectionState::setNewDescription(const QString &text)
{
    if (m_newDescription == text)
        return;
    m_newDescription = text;
    Q_EMIT newDescriptionChanged();
}

bool ManualTasksSectionState::canAdd() const
{
    // Trimmed for this test only: addTodo passes the title as typed.
    return !trimmedWhitespaceAndNewlines(m_newTitle).isEmpty();
}

QStringList ManualTasksSectionState::taskIds() const
{
    QStringList ids;
    if (m_page) {
        for (const JournalTask &task : m_page->entry().generatedTasks)
            ids.append(task.id.toString(QUuid::WithoutBraces));
    }
    return ids;
}

void ManualTasksSectionState::addTodo()
{
    // The fields keep the to-do until it is written: a second Return meanwhile adds nothing.
    if (!canAdd() || !m_page || m_isAdding)
        return;
    // lock() gives null when no shared_ptr owns the model; nothing starts then, and m_isAdding
    // stays false.
    if (auto page = m_page->weak_from_this().lock()) {
        m_isAdding = true;
        fireAndForget(runAdd(page, this, m_newTitle, m_newDescription), QStringLiteral("todo add"));
    }
}

} // namespace quorvel
