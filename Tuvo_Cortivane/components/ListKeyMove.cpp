#include "ListKeyMove.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Far enough to reach either end of any list, small enough to add a row index to.
constexpr int toTheEnd = std::numeric_limits<int>::max() / 4;

} // namespace

int ListKeyMove::stepOf(int key, int modifiers, int rowsPerPage)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const int page = std::max(1, rowsPerPage);
    switch (key) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_PageUp:
        return -page;
    case Qt::Key_PageDown:
        return page;
    case Qt::Key_Home:
        return -toTheEnd;
    case Qt::Key_End:
        return toTheEnd;
    default:
        return 0;
    }
}

int ListKeyMove::target(int key, int modifiers, int current, int count, int rowsPerPage)
{
    const int step = stepOf(key, modifiers, rowsPerPage);
    if (step == 0 || count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return step == toTheEnd ? count - 1 : 0;
    return std::clamp(current + step, 0, count - 1);
}

int ListKeyMove::rowsPerPage(qreal viewHeight, qreal rowHeight)
{
    if (!(rowHeight > 0) || !(viewHeight > 0))
        return 1;
    return std::max(1, int(std::floor(viewHeight / rowHeight)));
}

} // namespace quorvel
