/*
 * Formats a map summary into tiles, source rows and a note for the card. Inputs are stored by the
 * setters and announced by inputsChanged; the texts are then worked out on each read, so a change
 * of locale or summary needs no cache to be cleared. Whether the popover is open has its own
 * signal, so toggling it doesn't make the view read the tiles again.
 */
#include "DodorMapDesktopDashboardState.h"

#include <array>

namespace quorvel {

namespace {

// One row of the popover. The key must match the one used in the summary's sourceCounts; title and
// symbol are what the view gets. Plain pointers to literals let the table be constexpr.
struct DashboardSource
{
    const char16_t *key;
    const char16_t *title;
    const char16_t *symbol;
};

// The popover's fixed order.
constexpr std::array<DashboardSource, 7> dashboardSources{{
    {u"text", u"Notes", u"keyboard"},
    {u"voice", u"Voice", u"waveform"},
    {u"meeting", u"Meeting", u"video.fill"},
    {u"share", u"Shared", u"square.and.arrow.up"},
    {u"ixa", u"Tuvo", u"sparkles"},
    {u"claude", u"Claude", u"bubble.left.and.text.bubble.right"},
    {u"other", u"Other", u"doc"},
}};

} // namespace

DodorMapDesktopDashboardState::DodorMapDesktopDashboardState(QObject *parent)
    : QObject(parent)
{
}

void DodorMapDesktopDashboardState::setSummary(const DodorMapSummary &summary)
{
    m_summary = summary;
    Q_EMIT inputsChanged();
}

QVariant DodorMapDesktopDashboardState::summaryValue() const
{
    return QVariant::fromValue(m_summary);
}

void DodorMapDesktopDashboardState::setSummaryValue(const QVariant &summary)
{
    // A value that doesn't hold a summary resets the card to a default one instead of keeping the
    // old numbers.
    setSummary(summary.canConvert<DodorMapSummary>() ? summary.value<DodorMapSummary>() : DodorMapSummary());
}

void DodorMapDesktopDashboardState::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT inputsChanged();
}

void DodorMapDesktopDashboardState::setHasLoaded(bool loaded)
{
    m_hasLoaded = loaded;
    Q_EMIT inputsChanged();
}

void DodorMapDesktopDashboardState::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT inputsChanged();
}

void DodorMapDesktopDashboardState::setLoadFailed(bool failed)
{
    m_loadFailed = failed;
    Q_EMIT inputsChanged();
}

void DodorMapDesktopDashboardState::setHasRetry(bool offered)
{
    m_hasRetry = offered;
    Q_EMIT inputsChanged();
}

void DodorMapDesktopDashboardState::setShowsSources(bool shows)
{
    if (shows == m_showsSources)
        return;
    m_showsSources = shows;
    Q_EMIT showsSourcesChanged();
}

void DodorMapDesktopDashboardState::toggleSources()
{
    // Only this click path waits for loading; setShowsSources() applies whatever it is given.
    if (m_hasLoaded)
        setShowsSources(!m_showsSources);
}

void DodorMapDesktopDashboardState::setLocale(const QLocale &locale)
{
    m_locale = locale;
    Q_EMIT inputsChanged();
}

// Builds a tile in one of three forms. Before loading it shows a dash and reads "Loading",
// whatever the number. With an English (US) locale, 1234 then becomes "1,234" read as "1234" if
// exact, or "1,234+" read as "At least 1234, map still loading" if not.
DodorMapDesktopDashboardState::Tile DodorMapDesktopDashboardState::tile(QString title, QString symbol, qint64 number,
                                                                        bool exact) const
{
    if (!m_hasLoaded)
        return {std::move(title), std::move(symbol), pendingValue, loadingValue};
    QString value = m_locale.toString(number);
    if (!exact)
        value += u'+';
    const QString plain = QString::number(number);
    return {std::move(title), std::move(symbol), value,
            exact ? plain : QStringLiteral("At least %1, map still loading").arg(plain)};
}

QList<DodorMapDesktopDashboardState::Tile> DodorMapDesktopDashboardState::tileList() const
{
    // Records and open actions are final once the totals are known, even if the map is still
    // loading. Connections need a complete map, so with known totals but an incomplete map only
    // that tile carries the plus sign.
    const bool totalsExact = m_summary.hasKnownTotals || m_summary.isComplete;
    return {tile(QStringLiteral("Records"), QStringLiteral("doc.text"), m_summary.recordCount, totalsExact),
            tile(QStringLiteral("Connections"), QStringLiteral("point.3.connected.trianglepath.dotted"),
                 m_summary.connectionCount, m_summary.isComplete),
            tile(QStringLiteral("Open actions"), QStringLiteral("checklist"), m_summary.openActionCount, totalsExact)};
}

// Flattens the tiles into maps so that QML can read their fields by name.
QVariantList DodorMapDesktopDashboardState::tiles() const
{
    QVariantList rows;
    for (const Tile &t : tileList())
        rows.append(QVariantMap{{QStringLiteral("title"), t.title},
                                {QStringLiteral("symbol"), t.symbol},
                                {QStringLiteral("value"), t.value},
                                {QStringLiteral("accessibleValue"), t.accessibleValue}});
    return rows;
}

QVariantList DodorMapDesktopDashboardState::sourceRows() const
{
    QVariantList rows;
    // Walking the table instead of the counts gives the fixed order. A key missing from the counts
    // reads as zero and is skipped; a count under a key that isn't in the table is not shown.
    for (const DashboardSource &source : dashboardSources) {
        const QString key = QString::fromUtf16(source.key);
        const qint64 count = m_summary.sourceCounts.value(key);
        if (count < 1)
            continue;
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("title"), QString::fromUtf16(source.title)},
                                {QStringLiteral("symbol"), QString::fromUtf16(source.symbol)},
                                {QStringLiteral("count"), m_locale.toString(count)}});
    }
    return rows;
}

QString DodorMapDesktopDashboardState::loadedNote() const
{
    // An empty text tells the view that there is nothing left to explain.
    if (m_summary.isComplete)
        return {};
    return QStringLiteral("Showing ") + m_locale.toString(m_summary.loadedRecordCount) +
           QStringLiteral(" loaded records. Connections update as projects load.");
}

} // namespace quorvel
