#pragma once

#include "planning/CaptureStats.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// The figures of the dashboard's capture statistics: total words, words per minute and the day streak,
// each with its label and exact numbers for the tooltip. Only formats; the page's model loads them.
class CaptureStatsBlockState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard makes its statistics block.")
    // Maps of figure, label and help (empty: no tooltip).
    Q_PROPERTY(QVariantList cells READ cellList NOTIFY cellsChanged)

public:
    struct Cell
    {
        QString figure;
        QString label;
        QString help;

        friend bool operator==(const Cell &, const Cell &) = default;
    };

    using QObject::QObject;

    // Without statistics three "—" cells; the words-per-minute cell is left out when nothing was spoken.
    static QList<Cell> cells(const std::optional<CaptureStats> &stats, const QLocale &locale = QLocale());

    void setStats(std::optional<CaptureStats> stats);
    QVariantList cellList() const;

Q_SIGNALS:
    void cellsChanged();

private:
    std::optional<CaptureStats> m_stats;
};

} // namespace quorvel
