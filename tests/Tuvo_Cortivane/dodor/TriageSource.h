#pragma once

#include "Gate.h"

#include "UnfiledFilingViewModel.h"

#include <QtCore/QSet>

#include <optional>
#include <stdexcept>

namespace quorvel::test {

// Suggestions for the filing sheet from a script: one batch (none: the load fails), filings that fail
// for some notes, and a gate that can hold the load.
struct TriageSource
{
    std::optional<UnfiledSuggestionBatch> batch;
    QSet<QString> failing;
    std::optional<Gate> holdLoad;

    static UnfiledEntrySuggestion suggestion(int index, double confidence = 0.9, const QString &reason = {})
    {
        const QString id = QStringLiteral("entry-%1").arg(index);
        return {id, QStringLiteral("Call with the roofer, part %1").arg(index), QStringLiteral("p-%1").arg(index % 2),
                index % 2 ? QStringLiteral("Garden shed") : QStringLiteral("Kitchen"), confidence, reason};
    }
    static UnfiledSuggestionBatch batchOf(int count, qint64 unmatched = 0)
    {
        UnfiledSuggestionBatch made;
        for (int i = 1; i <= count; ++i)
            made.suggestions.append(suggestion(i, 0.6 + 0.1 * (i % 4), i % 2 ? QStringLiteral("Mentions the shed roof") : QString()));
        made.unmatchedCount = unmatched;
        return made;
    }

    QCoro::Task<UnfiledSuggestionBatch> load()
    {
        if (holdLoad)
            co_await *holdLoad;
        if (!batch)
            throw std::runtime_error("suggest-entry-project failed");
        co_return *batch;
    }
    QCoro::Task<> file(UnfiledEntrySuggestion filed)
    {
        if (failing.contains(filed.entry_id))
            throw std::runtime_error("update failed");
        co_return;
    }
    // A model over this script; the source must outlive it.
    UnfiledFilingViewModel *makeModel()
    {
        return new UnfiledFilingViewModel([this] { return load(); },
                                          [this](UnfiledEntrySuggestion filed) { return file(std::move(filed)); });
    }
};

} // namespace quorvel::test
