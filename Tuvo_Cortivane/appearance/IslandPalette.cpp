/*
 * Hands out fixed colours for dark surfaces, to C++ through static getters and to QML through one
 * shared instance. Nothing here depends on the current appearance, so the QML properties are
 * constant and need no change signal.
 */
#include "IslandPalette.h"

#include "Palette.h"

#include <QtQml/QJSEngine>

namespace quorvel {

QColor IslandPalette::brand() { return Palette::toQColor(Color::brandPink()); }
// The face is black, so the search lightens the brand towards white until it reaches the default
// ratio of 6.5.
QColor IslandPalette::brandText() { return Palette::readableOver(brand(), face()); }
QColor IslandPalette::prominentFill() { return Palette::prominentFill(); }
QColor IslandPalette::red() { return QColor(0xFF, 0x45, 0x3A); }
QColor IslandPalette::green() { return QColor(0x30, 0xD1, 0x58); }
QColor IslandPalette::orange() { return QColor(0xFF, 0x9F, 0x0A); }
QColor IslandPalette::primary() { return QColor(0xFF, 0xFF, 0xFF); }
// Alpha 0x99 is 60%, so the colour seen depends on the ground: over the black face it comes to
// about (141, 141, 147).
QColor IslandPalette::secondary() { return QColor(0xEB, 0xEB, 0xF5, 0x99); }
// The faintest words on the black face ("esc", counts, a caption) still read at 4.5:1.
QColor IslandPalette::tertiary() { return QColor(0xEB, 0xEB, 0xF5, 0x8C); }
QColor IslandPalette::face() { return QColor(0x00, 0x00, 0x00); }
QColor IslandPalette::card() { return QColor(0x14, 0x14, 0x14); }
QColor IslandPalette::raised() { return QColor(0x2C, 0x2C, 0x30); }
QColor IslandPalette::window() { return QColor(0x1C, 0x1C, 0x1E); }
QColor IslandPalette::base() { return QColor(0x2C, 0x2C, 0x2E); }
QColor IslandPalette::button() { return QColor(0x3A, 0x3A, 0x3C); }

QColor IslandPalette::primaryAt(double opacity)
{
    QColor colour = primary();
    colour.setAlphaF(float(opacity));
    return colour;
}

IslandPalette &IslandPalette::shared()
{
    static IslandPalette *instance = new IslandPalette;
    return *instance;
}

IslandPalette *IslandPalette::create(QQmlEngine *, QJSEngine *)
{
    IslandPalette *instance = &shared();
    // Keeps the QML engine from deleting the instance that shared() still points to.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace quorvel
