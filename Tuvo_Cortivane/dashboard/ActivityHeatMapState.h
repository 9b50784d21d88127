#pragma once

#include "planning/ActivityHeatMap.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the dashboard's heat map draws from the year grid of its model: the squares with their level,
// colour, today mark and tooltip, the month labels, the totals line and the legend. Holds nothing of its
// own between changes; everything is derived again when the grid or the appearance changes.
class ActivityHeatMapState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard makes its heat map.")
    // Weeks of seven maps: score (−1 for padding), color (clear for scores ≤ 0), today, tooltip.
    Q_PROPERTY(QVariantList weeks READ weekList NOTIFY changed)
    // Maps of column and name.
    Q_PROPERTY(QVariantList monthLabels READ monthLabelList NOTIFY changed)
    Q_PROPERTY(QString totalsLine READ totalsLine NOTIFY changed)
    // Maps of color (clear for the empty level) and help, less to more.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The week column and the row of today's square; (−1, −1) when the grid has no today.
    Q_PROPERTY(QPoint todayCell READ todayCell NOTIFY changed)

public:
    struct MonthLabel
    {
        int column = 0;
        QString name;

        friend bool operator==(const MonthLabel &, const MonthLabel &) = default;
    };

    using QObject::QObject;

    // One label per month of `year`, at the first column whose first day of the year lies in it.
    static QList<MonthLabel> monthLabels(const QList<QList<DailyActivityData>> &weeks, int year,
                                         const QTimeZone &zone, const QLocale &locale = QLocale());
    // Empty for padding; "Today · " before the date of today; " — no activity" or " — <n> min" and the
    // day's breakdown on a second line.
    static QString tooltip(const DailyActivityData &day, const QDate &today, const QTimeZone &zone,
                           const QLocale &locale = QLocale());
    static QString totalsLine(int activeDays, int minutes, int year);

    void setGrid(QList<QList<DailyActivityData>> weeks, int activeDays, int minutes, QDateTime now, QTimeZone zone);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QVariantList weekList() const;
    QPoint todayCell() const;
    QVariantList monthLabelList() const;
    QString totalsLine() const;
    QVariantList legend() const;

Q_SIGNALS:
    void changed();

private:
    QColor levelColor(HeatMapIntensity intensity) const;

    QList<QList<DailyActivityData>> m_weeks;
    int m_activeDays = 0;
    int m_minutes = 0;
    QDateTime m_now;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    bool m_dark = false;
};

} // namespace quorvel
