#pragma once

#include "support/Color.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class AppAppearance;

// The app's one set of colours for light and dark, following the application's appearance. QtQuick has a
// Palette type of its own, so a view lists "import TuvoCortivane.Appearance" before "import QtQuick" (the first
// import wins).
class Palette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    // The fill of a window's one prominent button under white words: the brand, deep enough for 4.5:1.
    Q_PROPERTY(QColor prominentFill READ prominentFill CONSTANT)
    // The fill of a stop or delete button under white words, 4.5:1 in both appearances.
    Q_PROPERTY(QColor destructiveFill READ destructiveFill CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor raisedSurface READ raisedSurface NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)
    Q_PROPERTY(QColor selection READ selection NOTIFY changed)
    // The fill of a highlighted row (a menu's, a combo list's, a chosen sidebar row) and the words on it, 4.5:1
    // in both appearances; the controls' focus ring is drawn from the fill, 3:1 on every surface.
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed)
    Q_PROPERTY(QColor onHighlight READ onHighlight NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    // A second hue for marks that are neither good nor bad news (a low priority).
    Q_PROPERTY(QColor info READ info NOTIFY changed)
    // What records: a recording's dot, bars and stop buttons.
    Q_PROPERTY(QColor recording READ recording NOTIFY changed)
    // Words and symbols on a coloured fill (prominentFill, destructiveFill, a badge).
    Q_PROPERTY(QColor onFill READ onFill NOTIFY changed)
    // The base of scrims and shadows laid over content; views set its opacity.
    Q_PROPERTY(QColor shade READ shade NOTIFY changed)
    // The faint outline of a glass card or chip.
    Q_PROPERTY(QColor rim READ rim NOTIFY changed)

public:
    struct Colors
    {
        Color accent, window, sidebar, surface, raisedSurface, text, secondaryText, tertiaryText, separator, selection,
            highlight, onHighlight, fill, destructive, success, warning, info, recording, onFill, shade, rim;
    };

    // What a text or symbol drawn over a tint of its own colour is made to reach, with room for thin and
    // antialiased strokes, which read lighter than their colour.
    static constexpr double readableRatio = 6.5;
    // The same for a symbol, which needs 3:1, with the room its thin strokes need.
    static constexpr double symbolRatio = 4;

    explicit Palette(AppAppearance &appearance, QObject *parent = nullptr);

    static const Colors &colors(ColorAppearance appearance);
    // The same colours as Qt's palette, for controls and SystemPalette.
    static QPalette qtPalette(ColorAppearance appearance);
    static QColor toQColor(const Color &color);
    // WCAG contrast of two opaque colours, 1 to 21.
    static double contrastRatio(const QColor &first, const QColor &second);
    // `colour` darkened (over a light ground) or lightened (over a dark one) just enough to reach `ratio` over
    // `ground`; a translucent ground is taken over the appearance's window. For user colours (a project's)
    // and tints of a colour under words of the same colour.
    static QColor readableColour(const QColor &colour, const QColor &ground, ColorAppearance appearance,
                                 double ratio = readableRatio);
    // The same over a ground known to be opaque.
    static QColor readableOver(const QColor &colour, const QColor &opaqueGround, double ratio = readableRatio);
    // `top` drawn over the opaque `below`.
    static QColor over(const QColor &top, const QColor &below);

    // The instance QML sees: over AppAppearance::shared(), owned by C++.
    static Palette &shared();
    static Palette *create(QQmlEngine *, QJSEngine *);

    bool dark() const;
    QColor brand() const { return toQColor(Color::brandPink()); }
    static QColor prominentFill() { return QColor(0xc8, 0x0e, 0x80); }
    static QColor destructiveFill() { return QColor(0xc4, 0x26, 0x1b); }
    QColor accent() const { return toQColor(current().accent); }
    QColor window() const { return toQColor(current().window); }
    QColor sidebar() const { return toQColor(current().sidebar); }
    QColor surface() const { return toQColor(current().surface); }
    QColor raisedSurface() const { return toQColor(current().raisedSurface); }
    QColor text() const { return toQColor(current().text); }
    QColor secondaryText() const { return toQColor(current().secondaryText); }
    QColor tertiaryText() const { return toQColor(current().tertiaryText); }
    QColor separator() const { return toQColor(current().separator); }
    QColor selection() const { return toQColor(current().selection); }
    QColor highlight() const { return toQColor(current().highlight); }
    QColor onHighlight() const { return toQColor(current().onHighlight); }
    QColor fill() const { return toQColor(current().fill); }
    QColor destructive() const { return toQColor(current().destructive); }
    QColor success() const { return toQColor(current().success); }
    QColor warning() const { return toQColor(current().warning); }
    QColor info() const { return toQColor(current().info); }
    QColor recording() const { return toQColor(current().recording); }
    QColor onFill() const { return toQColor(current().onFill); }
    QColor shade() const { return toQColor(current().shade); }
    QColor rim() const { return toQColor(current().rim); }

    // readableColour in the current appearance; `below`, when the ground is a translucent tint, is what the tint
    // lies on (a selected row's highlight), itself over the window.
    Q_INVOKABLE QColor readableOn(const QColor &colour, const QColor &ground) const;
    Q_INVOKABLE QColor readableOn(const QColor &colour, const QColor &ground, const QColor &below) const;
    // `fill` deepened (or lightened) just enough for a symbol in `ink` to read on it: a coloured tile under a white
    // glyph.
    Q_INVOKABLE QColor fillUnder(const QColor &fill, const QColor &ink) const;
    ColorAppearance appearance() const;

Q_SIGNALS:
    void changed();

private:
    const Colors &current() const;

    QPointer<AppAppearance> m_appearance;
};

} // namespace quorvel
