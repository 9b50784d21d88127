/*
 * Holds a batch of filing suggestions and works through it with two functions given at
 * construction, one that loads and one that files. A load replaces the batch, while a growing set
 * of handled note ids hides what was filed or skipped. Single and bulk filing share one coroutine
 * that marks the note in progress, awaits the call and records success. Exceptions from either
 * function end up as error text or a failure count. The object may be destroyed during an await,
 * so its members are touched afterwards only once a guarded pointer shows it is still there.
 */
#include "UnfiledFilingViewModel.h"

#include "boards/BoardService.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

// The sheet asks for this many suggestions at a time.
constexpr int suggestionLimit = 60;

// A free function, so the service pointer is copied into the coroutine's own frame. A lambda
// coroutine would read it from the closure, which dies with the view model while the call may
// still be suspended.
QCoro::Task<UnfiledSuggestionBatch> suggestFrom(BoardService *boards)
{
    co_return co_await boards->suggestEntryProjects(suggestionLimit);
}

QCoro::Task<> fileThrough(BoardService *boards, UnfiledEntrySuggestion suggestion)
{
    co_await boards->assignEntryProject(suggestion.entry_id, suggestion.project_id);
}

} // namespace

UnfiledFilingViewModel::UnfiledFilingViewModel(LoadSuggestions loadSuggestions, FileSuggestion fileSuggestion,
                                               QObject *parent)
    : QObject(parent)
    , m_loadSuggestions(std::move(loadSuggestions))
    , m_fileSuggestion(std::move(fileSuggestion))
{
}

// The service is kept as a plain pointer and must outlive the model and its running calls. Without
// a parent, the caller owns the result.
UnfiledFilingViewModel *UnfiledFilingViewModel::overBoards(BoardService &boards, QObject *parent)
{
    BoardService *service = &boards;
    return new UnfiledFilingViewModel([service] { return suggestFrom(service); },
                                      [service](UnfiledEntrySuggestion suggestion) {
                                          return fileThrough(service, std::move(suggestion));
                                      },
                                      parent);
}

QList<UnfiledEntrySuggestion> UnfiledFilingViewModel::visibleSuggestions() const
{
    QList<UnfiledEntrySuggestion> visible;
    // `m_handled` outlives a reload, so a note skipped earlier stays hidden even if the next batch
    // suggests it again.
    for (const UnfiledEntrySuggestion &suggestion : m_suggestions)
        if (!m_handled.contains(suggestion.entry_id))
            visible.append(suggestion);
    return visible;
}

QVariantList UnfiledFilingViewModel::visibleSuggestionRows() const
{
    QVariantList rows;
    for (const UnfiledEntrySuggestion &suggestion : visibleSuggestions()) {
        rows.append(QVariantMap{{QStringLiteral("entryId"), suggestion.entry_id},
                                {QStringLiteral("entryTitle"), suggestion.entry_title},
                                {QStringLiteral("projectId"), suggestion.project_id},
                                {QStringLiteral("projectName"), suggestion.project_name},
                                {QStringLiteral("reason"), suggestion.reason}});
    }
    return rows;
}

QCoro::Task<> UnfiledFilingViewModel::load()
{
    if (isBusy())
        co_return;
    QPointer<UnfiledFilingViewModel> self = this;
    m_isLoading = true;
    m_loadError.reset();
    announce();
    std::optional<UnfiledSuggestionBatch> batch;
    try {
        QCoro::Task<UnfiledSuggestionBatch> asked = m_loadSuggestions();
        batch = co_await std::move(asked);
    } catch (...) {
        batch.reset();
    }
    if (!self)
        co_return;
    if (batch) {
        // The first suggestion for a note wins.
        QSet<QString> seen;
        QList<UnfiledEntrySuggestion> kept;
        for (const UnfiledEntrySuggestion &suggestion : batch->suggestions) {
            // Handling is tracked by note id alone, so filing one of two suggestions for a note
            // would hide both. Ids a, b, a are kept as a, b.
            if (seen.contains(suggestion.entry_id))
                continue;
            seen.insert(suggestion.entry_id);
            kept.append(suggestion);
        }
        m_suggestions = std::move(kept);
        m_unmatchedCount = batch->unmatchedCount;
    } else {
        // The earlier suggestions and unmatched count are left as they were.
        m_loadError = loadFailedText;
    }
    m_isLoading = false;
    announce();
}

void UnfiledFilingViewModel::skip(const UnfiledEntrySuggestion &suggestion)
{
    if (isBusy())
        return;
    m_handled.insert(suggestion.entry_id);
    announce();
}

QCoro::Task<bool> UnfiledFilingViewModel::fileOne(UnfiledEntrySuggestion suggestion)
{
    QPointer<UnfiledFilingViewModel> self = this;
    // Makes `isBusy()` true until the reset below, which keeps `load`, `skip` and other filings
    // out during the await.
    m_filingID = suggestion.entry_id;
    announce();
    bool filed = true;
    try {
        QCoro::Task<> asked = m_fileSuggestion(suggestion);
        co_await std::move(asked);
    } catch (...) {
        filed = false;
    }
    if (!self)
        co_return filed;
    if (filed) {
        ++m_filedCount;
        // Marked as handled before the announcement, so listeners see the card gone and the filing
        // ended in one step. After a failure the note stays visible for another try.
        m_handled.insert(suggestion.entry_id);
    }
    m_filingID.reset();
    announce();
    co_return filed;
}

QCoro::Task<> UnfiledFilingViewModel::file(UnfiledEntrySuggestion suggestion)
{
    if (isBusy() || m_handled.contains(suggestion.entry_id))
        co_return;
    QPointer<UnfiledFilingViewModel> self = this;
    m_filingError.reset();
    announce();
    const bool filed = co_await fileOne(std::move(suggestion));
    if (!self || filed)
        co_return;
    // `fileOne` has already announced the end of the filing, so the text set here needs its own
    // announcement.
    m_filingError = fileFailedText;
    announce();
}

QCoro::Task<> UnfiledFilingViewModel::fileAll()
{
    if (isBusy())
        co_return;
    // A copy held by the coroutine: successes shrink the visible list during the loop, but the run
    // keeps its notes and order.
    const QList<UnfiledEntrySuggestion> run = visibleSuggestions();
    if (run.isEmpty())
        co_return;
    QPointer<UnfiledFilingViewModel> self = this;
    m_isFilingAll = true;
    m_filingError.reset();
    announce();
    int failures = 0;
    for (const UnfiledEntrySuggestion &suggestion : run) {
        // The sheet went away: the rest stays unfiled.
        if (!self)
            co_return;
        // Calls `fileOne` directly, as `file` would refuse while `m_isFilingAll` is set. A failure
        // does not stop the run: with 5 notes and 2 failures, 3 are filed and the text starts "2
        // records couldn't".
        if (!co_await fileOne(suggestion))
            ++failures;
    }
    if (!self)
        co_return;
    if (failures > 0) {
        m_filingError = QString::number(failures) +
                        (failures == 1 ? QStringLiteral(" record couldn\u2019t") : QStringLiteral(" records couldn\u2019t")) +
                        QStringLiteral(" be filed. Their suggestions are still here to retry.");
    }
    m_isFilingAll = false;
    announce();
}

} // namespace quorvel
