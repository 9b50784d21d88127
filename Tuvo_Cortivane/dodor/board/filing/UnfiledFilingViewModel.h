#pragma once

#include "boards/UnfiledSuggestion.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class BoardService;

// The sheet that files notes without a project: one suggestion per note, filed one by one or all at once,
// or skipped. Keeps what was dealt with since it was created; reports failures only through loadError and
// filingError.
class UnfiledFilingViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY stateChanged)
    Q_PROPERTY(QString filingError READ filingErrorText NOTIFY stateChanged)
    Q_PROPERTY(int unmatchedCount READ unmatchedCountInt NOTIFY stateChanged)
    Q_PROPERTY(int filedCount READ filedCount NOTIFY stateChanged)
    Q_PROPERTY(bool isFilingAll READ isFilingAll NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(QVariantList visibleSuggestionRows READ visibleSuggestionRows NOTIFY stateChanged)

public:
    using LoadSuggestions = std::function<QCoro::Task<UnfiledSuggestionBatch>()>;
    using FileSuggestion = std::function<QCoro::Task<>(UnfiledEntrySuggestion)>;

    static inline const QString loadFailedText = QStringLiteral("Couldn\u2019t find project suggestions right now.");
    static inline const QString fileFailedText =
        QStringLiteral("Couldn\u2019t file this record. Its suggestion is still here to retry.");

    UnfiledFilingViewModel(LoadSuggestions loadSuggestions, FileSuggestion fileSuggestion, QObject *parent = nullptr);
    // The sheet's pair: 60 suggestions from the board service, filings confirmed by the user through it.
    static UnfiledFilingViewModel *overBoards(BoardService &boards, QObject *parent = nullptr);

    const QList<UnfiledEntrySuggestion> &suggestions() const { return m_suggestions; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<QString> &filingError() const { return m_filingError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    QString filingErrorText() const { return m_filingError.value_or(QString()); }
    qint64 unmatchedCount() const { return m_unmatchedCount; }
    int unmatchedCountInt() const { return int(m_unmatchedCount); }
    const QSet<QString> &handled() const { return m_handled; }
    int filedCount() const { return m_filedCount; }
    const std::optional<QString> &filingID() const { return m_filingID; }
    bool isFilingAll() const { return m_isFilingAll; }

    bool isBusy() const { return m_isFilingAll || m_filingID.has_value(); }
    QList<UnfiledEntrySuggestion> visibleSuggestions() const;
    // For the sheet's rows: entryId, entryTitle, projectId, projectName, reason.
    QVariantList visibleSuggestionRows() const;

    QCoro::Task<> load();
    void skip(const UnfiledEntrySuggestion &suggestion);
    QCoro::Task<> file(UnfiledEntrySuggestion suggestion);
    QCoro::Task<> fileAll();

Q_SIGNALS:
    void stateChanged();

private:
    // One filing, shared by file and fileAll: true when it went through.
    QCoro::Task<bool> fileOne(UnfiledEntrySuggestion suggestion);
    void announce() { Q_EMIT stateChanged(); }

    LoadSuggestions m_loadSuggestions;
    FileSuggestion m_fileSuggestion;
    QList<UnfiledEntrySuggestion> m_suggestions;
    bool m_isLoading = true;
    std::optional<QString> m_loadError;
    std::optional<QString> m_filingError;
    qint64 m_unmatchedCount = 0;
    QSet<QString> m_handled;
    int m_filedCount = 0;
    std::optional<QString> m_filingID;
    bool m_isFilingAll = false;
};

} // namespace quorvel
