#pragma once

#include <QtCore/QStringView>

namespace quorvel {

// The desktop's light or dark appearance, for colours that differ between them.
enum class ColorAppearance { light, dark };

// An sRGB colour with opacity, each component from 0 to 1. The core draws nothing: views turn it into
// their own colour type.
struct Color
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // From 8-bit components.
    static Color rgb255(int red, int green, int blue, int alpha = 255);
    // Hexadecimal text of 3, 6 or 8 digits (8: alpha first); never fails, unreadable text is opaque black.
    static Color fromHex(QStringView text);
    // "e51195", built once.
    static const Color &brandPink();
    // The desktop's standard gray and blue accents (light appearance).
    static Color systemGray();
    static Color systemBlue();

    // The same colour with its opacity multiplied by `factor`.
    Color withOpacity(double factor) const;

    friend bool operator==(const Color &, const Color &) = default;
};

} // namespace quorvel
