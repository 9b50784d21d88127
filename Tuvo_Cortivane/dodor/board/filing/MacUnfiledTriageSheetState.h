#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqml.h>

namespace quorvel {

class UnfiledFilingViewModel;

// The sheet that files unfiled notes from the backend's suggestions: lays out its own filing model's
// state and reports `filed` once, when it closes after at least one filing.
class MacUnfiledTriageSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "loading", "error", "list" or "finished".
    Q_PROPERTY(QString contentState READ contentState NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString filingError READ filingError NOTIFY changed)
    // Each: entryId, entryTitle, projectName, reason, confidence, isFiling.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString unmatchedNote READ unmatchedNote NOTIFY changed)
    Q_PROPERTY(QString finishedSymbol READ finishedSymbol NOTIFY changed)
    Q_PROPERTY(bool finishedInBrand READ finishedInBrand NOTIFY changed)
    Q_PROPERTY(QString finishedTitle READ finishedTitle NOTIFY changed)
    Q_PROPERTY(QString finishedMessage READ finishedMessage NOTIFY changed)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
    Q_PROPERTY(QString fileAllLabel READ fileAllLabel NOTIFY changed)
    Q_PROPERTY(bool isFilingAll READ isFilingAll NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)

public:
    // Over the shared board service.
    explicit MacUnfiledTriageSheetState(QObject *parent = nullptr);
    // Takes the model.
    explicit MacUnfiledTriageSheetState(UnfiledFilingViewModel *model, QObject *parent = nullptr);
    ~MacUnfiledTriageSheetState() override;

    UnfiledFilingViewModel &model() const { return *m_model; }

    QString subtitle() const;
    QString contentState() const;
    QString loadError() const;
    QString filingError() const;
    QVariantList cards() const;
    QString unmatchedNote() const;
    QString finishedSymbol() const;
    bool finishedInBrand() const;
    QString finishedTitle() const;
    QString finishedMessage() const;
    bool showsFooter() const;
    QString fileAllLabel() const;
    bool isFilingAll() const;
    bool isBusy() const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void fileAll();
    Q_INVOKABLE void file(const QString &entryId);
    Q_INVOKABLE void skip(const QString &entryId);
    // The sheet went away.
    Q_INVOKABLE void finish();

Q_SIGNALS:
    void changed();
    void filed();

private:
    UnfiledFilingViewModel *m_model;
    bool m_finished = false;
};

// One filing suggestion: the confidence as a word and a colour.
class MacSuggestionCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double confidence READ confidence WRITE setConfidence NOTIFY changed)
    Q_PROPERTY(QString confidenceWord READ confidenceWord NOTIFY changed)
    // "green", "brand" or "orange".
    Q_PROPERTY(QString confidenceColor READ confidenceColor NOTIFY changed)

public:
    explicit MacSuggestionCardState(QObject *parent = nullptr);

    static QString confidenceWord(double confidence);
    static QString confidenceColor(double confidence);

    double confidence() const { return m_confidence; }
    void setConfidence(double confidence);
    QString confidenceWord() const { return confidenceWord(m_confidence); }
    QString confidenceColor() const { return confidenceColor(m_confidence); }

Q_SIGNALS:
    void changed();

private:
    double m_confidence = 0;
};

} // namespace quorvel
