#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// Which board is open: one project (no id: the notes of no project) or one theme area.
struct BoardScope
{
    enum class Kind { project, area };

    Kind kind = Kind::project;
    std::optional<QString> id;

    static BoardScope project(std::optional<QString> projectId) { return {Kind::project, std::move(projectId)}; }
    static BoardScope area(QString areaId) { return {Kind::area, std::move(areaId)}; }

    bool isProject() const { return kind == Kind::project; }
    bool isUnfiled() const { return kind == Kind::project && !id; }

    friend bool operator==(const BoardScope &, const BoardScope &) = default;
};

size_t qHash(const BoardScope &scope, size_t seed = 0) noexcept;

// The lens the page shows the open board through, stored by its raw text.
enum class MacBoardLens { galaxy, tree, focus };

QString toString(MacBoardLens lens);
// Exact raw values only; anything else is no lens.
std::optional<MacBoardLens> parseMacBoardLens(QStringView text);

} // namespace quorvel
