#pragma once

#include "boards/HomeBoard.h"
#include "boards/ThemeAreaBoard.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

// The three totals of the home board; the overdue column only when something is overdue.
class MacTotalsBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board page.")
    Q_PROPERTY(QString noteCount READ noteCount CONSTANT)
    Q_PROPERTY(QString openCount READ openCount CONSTANT)
    Q_PROPERTY(QString overdueCount READ overdueCount CONSTANT)
    Q_PROPERTY(bool showsOverdue READ showsOverdue CONSTANT)

public:
    explicit MacTotalsBarState(HomeBoard::Totals totals, QObject *parent = nullptr);

    // Plain digits, no grouping separators.
    QString noteCount() const { return QString::number(m_totals.noteCount); }
    QString openCount() const { return QString::number(m_totals.openTaskCount); }
    QString overdueCount() const { return QString::number(m_totals.overdueTaskCount); }
    bool showsOverdue() const { return m_totals.overdueTaskCount >= 1; }

private:
    HomeBoard::Totals m_totals;
};

// One area of the sidebar.
class AreaRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board page.")
    Q_PROPERTY(QString areaId READ areaId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(QString countsLine READ countsLine CONSTANT)
    Q_PROPERTY(int overdueCount READ overdueCount CONSTANT)
    // Follows the page's selection; the row itself stays while the selection moves.
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY isSelectedChanged)

public:
    AreaRowState(ThemeArea area, bool isSelected, QObject *parent = nullptr);

    QString areaId() const { return m_area.id; }
    QString name() const { return m_area.name; }
    QString emoji() const { return m_area.emoji.value_or(QString()); }
    QString countsLine() const;
    int overdueCount() const { return int(m_area.overdueTaskCount); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void isSelectedChanged();

private:
    ThemeArea m_area;
    bool m_isSelected;
};

// One project of the sidebar, the "Unfiled" card included; the age is counted from `now` in `zoneId`.
class ProjectRowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board page.")
    Q_PROPERTY(QString projectId READ projectIdText CONSTANT)
    Q_PROPERTY(bool isUnfiled READ isUnfiled CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(QString fallbackSymbol READ fallbackSymbol CONSTANT)
    Q_PROPERTY(QString notesText READ notesText CONSTANT)
    Q_PROPERTY(QString openText READ openText CONSTANT)
    Q_PROPERTY(QString ageLabel READ ageLabelText CONSTANT)
    Q_PROPERTY(int overdueCount READ overdueCount CONSTANT)
    // Follows the page's selection; the row itself stays while the selection moves.
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor CONSTANT)

public:
    ProjectRowState(HomeBoardProject card, bool isSelected, QDateTime now, QString zoneId = {}, QObject *parent = nullptr);

    // "today", "<n>d" up to 30 days, then whole 30-day months "<n>mo"; none without a last activity.
    static std::optional<QString> ageLabel(const HomeBoardProject &card, const QDateTime &now, const QString &zoneId = {});

    QString projectIdText() const { return m_card.projectId.value_or(QString()); }
    bool isUnfiled() const { return !m_card.projectId; }
    QString name() const { return m_card.name; }
    QString emoji() const { return m_card.emoji.value_or(QString()); }
    QString fallbackSymbol() const;
    QString notesText() const;
    // Empty without open tasks.
    QString openText() const;
    QString ageLabelText() const { return m_ageLabel.value_or(QString()); }
    int overdueCount() const { return int(m_card.overdueTaskCount); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    QColor selectionColor() const;

Q_SIGNALS:
    void isSelectedChanged();

private:
    HomeBoardProject m_card;
    bool m_isSelected;
    std::optional<QString> m_ageLabel;
};

} // namespace quorvel
