#include "BoardScope.h"

namespace quorvel {

size_t qHash(const BoardScope &scope, size_t seed) noexcept
{
    return qHashMulti(seed, int(scope.kind), scope.id.has_value(), scope.id.value_or(QString()));
}

QString toString(MacBoardLens lens)
{
    switch (lens) {
    case MacBoardLens::galaxy:
        return QStringLiteral("galaxy");
    case MacBoardLens::tree:
        return QStringLiteral("tree");
    case MacBoardLens::focus:
        return QStringLiteral("focus");
    }
    return QStringLiteral("galaxy");
}

std::optional<MacBoardLens> parseMacBoardLens(QStringView text)
{
    for (MacBoardLens lens : {MacBoardLens::galaxy, MacBoardLens::tree, MacBoardLens::focus})
        if (text == toString(lens))
            return lens;
    return std::nullopt;
}

} // namespace quorvel
