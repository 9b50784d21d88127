#include "BoardSidebarRows.h"

#include "Palette.h"
#include "support/Color.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MacTotalsBarState::MacTotalsBarState(HomeBoard::Totals totals, QObject *parent)
    : QObject(parent)
    , m_totals(totals)
{
}

AreaRowState::AreaRowState(ThemeArea area, bool isSelected, QObject *parent)
    : QObject(parent)
    , m_area(std::move(area))
    , m_isSelected(isSelected)
{
}

void AreaRowState::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    Q_EMIT isSelectedChanged();
}

QString AreaRowState::countsLine() const
{
    return QString::number(m_area.entryCount) + (m_area.entryCount == 1 ? u" note · "_s : u" notes · "_s)
           + QString::number(m_area.projectCount) + (m_area.projectCount == 1 ? u" project"_s : u" projects"_s);
}

ProjectRowState::ProjectRowState(HomeBoardProject card, bool isSelected, QDateTime now, QString zoneId, QObject *parent)
    : QObject(parent)
    , m_card(std::move(card))
    , m_isSelected(isSelected)
    , m_ageLabel(ageLabel(m_card, now, zoneId))
{
}

void ProjectRowState::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    Q_EMIT isSelectedChanged();
}

std::optional<QString> ProjectRowState::ageLabel(const HomeBoardProject &card, const QDateTime &now, const QString &zoneId)
{
    const std::optional<qint64> days = card.daysSinceActivity(now, zoneId);
    if (!days)
        return std::nullopt;
    if (*days <= 0)
        return u"today"_s;
    if (*days <= 30)
        return QString::number(*days) + u"d"_s;
    return QString::number(*days / 30) + u"mo"_s;
}

QString ProjectRowState::fallbackSymbol() const
{
    return m_card.projectId ? u"folder"_s : u"tray"_s;
}

QString ProjectRowState::notesText() const
{
    return QString::number(m_card.entryCount) + (m_card.entryCount == 1 ? u" note"_s : u" notes"_s);
}

QString ProjectRowState::openText() const
{
    return m_card.openTaskCount >= 1 ? QString::number(m_card.openTaskCount) + u" open"_s : QString();
}

QColor ProjectRowState::selectionColor() const
{
    if (!m_card.projectId)
        return Palette::toQColor(Color::systemGray());
    return Palette::toQColor(m_card.color ? Color::fromHex(*m_card.color) : Color::brandPink());
}

} // namespace quorvel
