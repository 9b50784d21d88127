#pragma once

#include "dodormap/DodorMapSummary.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The map's summary card from plain inputs: the three tiles' values, whether each number is final, their
// accessible values, the sources popover's rows and notes, and the retry line. Its own state is only
// whether the popover is open.
class DodorMapDesktopDashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant summary READ summaryValue WRITE setSummaryValue NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded WRITE setHasLoaded NOTIFY inputsChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY inputsChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed WRITE setLoadFailed NOTIFY inputsChanged)
    // The caller offers a retry.
    Q_PROPERTY(bool hasRetry READ hasRetry WRITE setHasRetry NOTIFY inputsChanged)
    Q_PROPERTY(bool showsSources READ showsSources WRITE setShowsSources NOTIFY showsSourcesChanged)
    // title, symbol, value, accessibleValue per tile: Records, Connections, Open actions.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY inputsChanged)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY inputsChanged)
    // key, title, symbol, count per source with records, in the popover's order.
    Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY inputsChanged)
    Q_PROPERTY(bool showsNoRecordsNote READ showsNoRecordsNote NOTIFY inputsChanged)
    // Empty once the numbers are final.
    Q_PROPERTY(QString loadedNote READ loadedNote NOTIFY inputsChanged)
    Q_PROPERTY(QString retryText READ retryLine CONSTANT)
    Q_PROPERTY(QString sourcesHelp READ sourcesHelpText CONSTANT)
    Q_PROPERTY(QString sourcesTitle READ sourcesTitleText CONSTANT)
    Q_PROPERTY(QString noRecordsText READ noRecordsNote CONSTANT)

public:
    static inline const QString retryText = QStringLiteral("Some map data couldn’t load · Retry");
    static inline const QString sourcesHelp = QStringLiteral("Show records by type");
    static inline const QString sourcesTitle = QStringLiteral("Records by type");
    static inline const QString noRecordsText = QStringLiteral("No records loaded in this view yet.");
    static inline const QString pendingValue = QStringLiteral("—");
    static inline const QString loadingValue = QStringLiteral("Loading");

    struct Tile
    {
        QString title;
        QString symbol;
        QString value;
        QString accessibleValue;
    };

    explicit DodorMapDesktopDashboardState(QObject *parent = nullptr);

    const DodorMapSummary &summary() const { return m_summary; }
    void setSummary(const DodorMapSummary &summary);
    QVariant summaryValue() const;
    void setSummaryValue(const QVariant &summary);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool hasLoaded() const { return m_hasLoaded; }
    void setHasLoaded(bool loaded);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    bool loadFailed() const { return m_loadFailed; }
    void setLoadFailed(bool failed);
    bool hasRetry() const { return m_hasRetry; }
    void setHasRetry(bool offered);
    bool showsSources() const { return m_showsSources; }
    void setShowsSources(bool shows);
    // The Records tile's click; ignored until the map has loaded.
    Q_INVOKABLE void toggleSources();

    QList<Tile> tileList() const;
    QVariantList tiles() const;
    bool showsRetry() const { return m_loadFailed && m_hasRetry; }
    QVariantList sourceRows() const;
    bool showsNoRecordsNote() const { return m_summary.loadedRecordCount == 0; }
    QString loadedNote() const;

    static QString retryLine() { return retryText; }
    static QString sourcesHelpText() { return sourcesHelp; }
    static QString sourcesTitleText() { return sourcesTitle; }
    static QString noRecordsNote() { return noRecordsText; }

    // The locale's grouped integer; tests pass a locale.
    void setLocale(const QLocale &locale);

Q_SIGNALS:
    void inputsChanged();
    void showsSourcesChanged();

private:
    Tile tile(QString title, QString symbol, qint64 number, bool exact) const;

    DodorMapSummary m_summary;
    QString m_title;
    bool m_hasLoaded = false;
    bool m_isLoading = false;
    bool m_loadFailed = false;
    bool m_hasRetry = false;
    bool m_showsSources = false;
    QLocale m_locale;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DodorMapSummary)
