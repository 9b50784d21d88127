/*
 * Computes what the focus lens shows from three inputs: a board, a view model and a size. Nothing
 * derived is stored: the setters keep the input and emit the one shared changed signal, after
 * which bindings read the centre, the radii and the neighbour positions afresh. Focusing, opening
 * and stepping back are passed on to the view model, whose own changed signal is relayed through
 * this object.
 */
#include "MacBoardFocusLensState.h"

#include "BoardViewModel.h"

#include <QtCore/QHash>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace quorvel {

MacBoardFocusLensState::MacBoardFocusLensState(QObject *parent)
    : QObject(parent)
{
}

QSizeF MacBoardFocusLensState::radii(double width, double height)
{
    // The floor of 80 wins in small lenses. At 600 by 500 this gives rx = 300 - 84 = 216 and ry =
    // 250 - 53 = 197; at 200 by 1000, rx is 80 and ry is cut from 447 to 1.5 * 80 = 120.
    const double rx = std::max(80.0, width / 2 - 66 - 18);
    const double ry = std::min(1.5 * rx, std::max(80.0, height / 2 - 35 - 18));
    return {rx, ry};
}

void MacBoardFocusLensState::setBoardValue(const QVariant &board)
{
    setBoard(board.value<ProjectBoard>());
}

void MacBoardFocusLensState::setBoard(ProjectBoard board)
{
    m_board = std::move(board);
    Q_EMIT changed();
}

QObject *MacBoardFocusLensState::vmObject() const
{
    return m_vm;
}

void MacBoardFocusLensState::setVmObject(QObject *vm)
{
    // An object of another type casts to null, which detaches the lens from its model.
    setVm(qobject_cast<BoardViewModel *>(vm));
}

void MacBoardFocusLensState::setVm(BoardViewModel *vm)
{
    // Without this the former model would go on triggering changed here after being replaced.
    disconnect(m_vmConnection);
    m_vm = vm;
    if (vm)
        m_vmConnection = connect(vm, &BoardViewModel::changed, this, &MacBoardFocusLensState::changed);
    Q_EMIT changed();
}

void MacBoardFocusLensState::setWidth(double width)
{
    m_width = width;
    Q_EMIT changed();
}

void MacBoardFocusLensState::setHeight(double height)
{
    m_height = height;
    Q_EMIT changed();
}

std::optional<BoardEntry> MacBoardFocusLensState::centreEntry() const
{
    if (m_board.entries.isEmpty())
        return std::nullopt;
    // A focused id that this board doesn't list falls through to the most linked entry below.
    if (m_vm && m_vm->focusedEntryId()) {
        for (const BoardEntry &entry : m_board.entries)
            if (entry.id == *m_vm->focusedEntryId())
                return entry;
    }
    QHash<QString, int> linkCounts;
    for (const BoardLink &link : m_board.links) {
        ++linkCounts[link.sourceId];
        ++linkCounts[link.targetId];
    }
    const BoardEntry *best = &m_board.entries.first();
    // The strict comparison keeps the earlier entry on a tie: with link counts 2, 3, 3 the second
    // entry wins, and with no links the first one stays.
    for (const BoardEntry &entry : m_board.entries)
        if (linkCounts.value(entry.id) > linkCounts.value(best->id))
            best = &entry;
    return *best;
}

QString MacBoardFocusLensState::centreTitle() const
{
    const std::optional<BoardEntry> centre = centreEntry();
    return centre ? centre->title : QString();
}

QVariantList MacBoardFocusLensState::neighbours() const
{
    QVariantList nodes;
    const std::optional<BoardEntry> centre = centreEntry();
    if (!centre || !m_vm)
        return nodes;
    const QList<BoardViewModel::RelatedEntry> related = m_vm->relatedEntries(centre->id, neighbourLimit);
    const QSizeF radius = radii(m_width, m_height);
    // With four neighbours the angles are -90, 0, 90 and 180 degrees: top, right, bottom, left, as
    // y grows downwards. With none the loop is skipped, so the division by zero never happens.
    const double count = double(related.size());
    for (qsizetype i = 0; i < related.size(); ++i) {
        // The first straight above the centre, the others clockwise on screen.
        const double angle = double(i) / count * 2 * std::numbers::pi - std::numbers::pi / 2;
        const BoardViewModel::RelatedEntry &pair = related.at(i);
        // The index in the key keeps two rows with the same entry id distinct. A cosine of 0.5
        // gives a line opacity of 0.33.
        nodes.append(QVariantMap{{u"key"_s, pair.entry.id + u'#' + QString::number(i)},
                                 {u"id"_s, pair.entry.id},
                                 {u"title"_s, pair.entry.title},
                                 {u"x"_s, m_width / 2 + radius.width() * std::cos(angle)},
                                 {u"y"_s, m_height / 2 + radius.height() * std::sin(angle)},
                                 {u"lineOpacity"_s, 0.18 + 0.3 * pair.cosine}});
    }
    return nodes;
}

bool MacBoardFocusLensState::showsBack() const
{
    return m_vm && !m_vm->focusHistory().isEmpty();
}

void MacBoardFocusLensState::focusNeighbour(const QString &entryId)
{
    if (m_vm)
        m_vm->focusOn(entryId);
}

void MacBoardFocusLensState::openCentre()
{
    // This also opens a centre picked by link count, without the model having a focused entry.
    if (const std::optional<BoardEntry> centre = centreEntry(); centre && m_vm)
        m_vm->openEntry(*centre);
}

void MacBoardFocusLensState::back()
{
    if (m_vm)
        m_vm->stepBack();
}

FocusNodeState::FocusNodeState(QObject *parent)
    : QObject(parent)
{
}

void FocusNodeState::setCentre(bool centre)
{
    m_isCentre = centre;
    Q_EMIT changed();
}

} // namespace quorvel
