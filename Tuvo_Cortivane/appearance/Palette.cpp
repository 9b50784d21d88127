/*
 * Keeps one colour table for each appearance and the contrast arithmetic that adjusts other
 * colours to a ground. A property read asks for the effective appearance, picks its table and
 * converts the entry, so nothing is cached in the instance. When the effective appearance changes,
 * one signal makes QML read the properties again. The readable functions all end in readableOver,
 * which measures opaque colours only, so translucent grounds are first flattened onto what lies
 * below them.
 */
#include "Palette.h"

#include "AppAppearance.h"

#include <QtQml/QJSEngine>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

Color paletteHex(const char16_t *text)
{
    return Color::fromHex(QStringView(text));
}

} // namespace

Palette::Palette(AppAppearance &appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(&appearance)
{
    // A single signal serves every property that depends on the appearance, since a switch
    // replaces the whole table.
    connect(&appearance, &AppAppearance::effectiveChanged, this, &Palette::changed);
}

const Palette::Colors &Palette::colors(ColorAppearance appearance)
{
    // Designated initialisers must keep the order in which Colors declares its fields. Both tables
    // are built once, on the first call, and the references returned stay valid afterwards.
    static const Colors light{
        // The brand deepened, for words and marks at 4.5:1 on white and on the brand's own faint tints.
        .accent = paletteHex(u"b00c70"),
        .window = paletteHex(u"ffffff"),
        .sidebar = paletteHex(u"f4f4f6"),
        .surface = paletteHex(u"f7f7f8"),
        .raisedSurface = paletteHex(u"ffffff"),
        .text = paletteHex(u"1d1d1f"),
        // Captions are small and thin: deeper than their nominal 4.5:1 so that they read as drawn.
        .secondaryText = paletteHex(u"4f4f54"),
        .tertiaryText = paletteHex(u"545459"),
        .separator = paletteHex(u"dcdce0"),
        .selection = Color::brandPink().withOpacity(0.14),
        // The deep brand the prominent buttons take: white reads on it, and the ring the style draws from it
        // stands out from white and the sidebar.
        .highlight = paletteHex(u"c80e80"),
        .onHighlight = paletteHex(u"ffffff"),
        .fill = paletteHex(u"1d1d1f").withOpacity(0.05),
        .destructive = paletteHex(u"c4261b"),
        .success = paletteHex(u"11703a"),
        .warning = paletteHex(u"8e5000"),
        .info = paletteHex(u"3e7bfa"),
        .recording = paletteHex(u"ff3b30"),
        .onFill = paletteHex(u"ffffff"),
        .shade = paletteHex(u"000000"),
        .rim = paletteHex(u"ffffff").withOpacity(0.08),
    };
    static const Colors dark{
        // Light enough for 4.5:1 on every dark surface and on the brand's tints over them.
        .accent = paletteHex(u"ff7ab8"),
        .window = paletteHex(u"1e1e20"),
        .sidebar = paletteHex(u"252528"),
        .surface = paletteHex(u"2a2a2d"),
        .raisedSurface = paletteHex(u"323236"),
        .text = paletteHex(u"f2f2f4"),
        .secondaryText = paletteHex(u"c2c2c8"),
        .tertiaryText = paletteHex(u"b8b8be"),
        .separator = paletteHex(u"3a3a3e"),
        .selection = Color::brandPink().withOpacity(0.28),
        // A light brand under dark words: a fill deep enough for white would give a ring too dark for the
        // dark surfaces, since the style darkens the fill for it.
        .highlight = paletteHex(u"ff7ab8"),
        .onHighlight = paletteHex(u"1d1d1f"),
        .fill = paletteHex(u"ffffff").withOpacity(0.07),
        // Light enough for 5:1 on the lighter shade the style gives a button, too.
        .destructive = paletteHex(u"ff9d96"),
        .success = paletteHex(u"3ccf6e"),
        .warning = paletteHex(u"ffb340"),
        .info = paletteHex(u"6ea0ff"),
        .recording = paletteHex(u"ff453a"),
        .onFill = paletteHex(u"ffffff"),
        .shade = paletteHex(u"000000"),
        .rim = paletteHex(u"ffffff").withOpacity(0.08),
    };
    return appearance == ColorAppearance::dark ? dark : light;
}

QColor Palette::toQColor(const Color &color)
{
    // Opacity is carried over, so entries such as selection and fill stay translucent and must be
    // laid over a ground before their contrast is measured.
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
}

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    // The weights sum to 1, so black gives 0 and white 1. Alpha is ignored.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor mixed(const QColor &colour, const QColor &toward, double share)
{
    // Share 0 gives the first colour and 1 the second; the result is opaque whatever the alphas
    // were.
    const auto mix = [share](float from, float to) { return float(from + (to - from) * share); };
    return QColor::fromRgbF(mix(colour.redF(), toward.redF()), mix(colour.greenF(), toward.greenF()),
                            mix(colour.blueF(), toward.blueF()));
}

} // namespace

QColor Palette::over(const QColor &top, const QColor &below)
{
    // The alpha of `below` is not looked at and the result is opaque. The dark table's fill, white
    // at 0.07, over a window channel of 30 gives about 46 of 255.
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

double Palette::contrastRatio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // Taking the lighter one on top makes the order of the arguments irrelevant. White and black
    // give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Palette::readableColour(const QColor &colour, const QColor &ground, ColorAppearance appearance, double ratio)
{
    const QColor window = toQColor(colors(appearance).window);
    // An invalid ground means the words stand on the window itself.
    return readableOver(colour, ground.isValid() ? over(ground, window) : window, ratio);
}

QColor Palette::readableOver(const QColor &colour, const QColor &opaqueGround, double ratio)
{
    // An unset colour stays unset; mixing would turn it into a valid one.
    if (!colour.isValid())
        return colour;
    const QColor opaque = over(colour, opaqueGround);
    // Near luminance 0.18 black and white contrast about equally with the ground, 0.23 / 0.05 =
    // 4.6 against 1.05 / 0.23 = 4.57, so this picks the end that can reach further.
    const QColor toward = luminance(opaqueGround) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Small steps keep the hue: the first shade that reads is the one closest to the colour asked for.
    for (int step = 0; step <= 50; ++step) {
        // Step 0 is the colour itself, so one that already reads comes back unchanged apart from
        // being flattened; each further step moves 2% of the way.
        const QColor candidate = mixed(opaque, toward, step / 50.0);
        if (contrastRatio(candidate, opaqueGround) >= ratio)
            return candidate;
    }
    // Reached when even pure black or white falls short: over a ground of luminance 0.2 black
    // gives 0.25 / 0.05 = 5, below the default 6.5. The ratio is therefore an aim, not a
    // guarantee.
    return toward;
}

QColor Palette::readableOn(const QColor &colour, const QColor &ground) const
{
    // A method call carries no notify signal, so a QML binding runs again only when a property it
    // reads changes, such as a ground taken from this palette.
    return readableColour(colour, ground, appearance());
}

QColor Palette::fillUnder(const QColor &fill, const QColor &ink) const
{
    // The roles are swapped: the ink is the fixed ground and the fill is what moves, which works
    // because contrast is symmetric. White ink darkens the fill until it reaches 4:1.
    return readableOver(fill, over(ink, toQColor(current().window)), symbolRatio);
}

QColor Palette::readableOn(const QColor &colour, const QColor &ground, const QColor &below) const
{
    const QColor window = toQColor(current().window);
    // Flattened from the bottom up: `below` on the window, then the tint on that. The result is
    // opaque, so laying it over the window once more in readableColour changes nothing.
    return readableOn(colour, below.isValid() ? over(ground, over(below, window)) : ground);
}

QPalette Palette::qtPalette(ColorAppearance appearance)
{
    const Colors &c = colors(appearance);
    QPalette palette;
    const QColor text = toQColor(c.text);
    const QColor window = toQColor(c.window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, toQColor(c.raisedSurface));
    palette.setColor(QPalette::AlternateBase, toQColor(c.surface));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, toQColor(c.surface));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, toQColor(c.destructive));
    palette.setColor(QPalette::Highlight, toQColor(c.highlight));
    palette.setColor(QPalette::HighlightedText, toQColor(c.onHighlight));
    palette.setColor(QPalette::PlaceholderText, toQColor(c.tertiaryText));
    palette.setColor(QPalette::ToolTipBase, toQColor(c.raisedSurface));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, toQColor(c.accent));
    palette.setColor(QPalette::Mid, toQColor(c.separator));
    palette.setColor(QPalette::Light, toQColor(c.raisedSurface));
    palette.setColor(QPalette::Midlight, toQColor(c.surface));
    palette.setColor(QPalette::Dark, toQColor(c.secondaryText));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, appearance == ColorAppearance::dark ? 160 : 60));
    // Setting a role without a group writes it for all groups, so the disabled colours have to
    // come after the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, toQColor(c.tertiaryText));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, toQColor(c.tertiaryText));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, toQColor(c.tertiaryText));
    return palette;
}

Palette &Palette::shared()
{
    static Palette *instance = new Palette(AppAppearance::shared(), &AppAppearance::shared());
    return *instance;
}

Palette *Palette::create(QQmlEngine *, QJSEngine *)
{
    Palette *instance = &shared();
    // Ownership stays in C++, since shared() returns the same object to other callers.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool Palette::dark() const
{
    // The pointer turns null if the appearance object is destroyed; this then answers false,
    // matching the light fallback in appearance().
    return m_appearance && m_appearance->isDark();
}

ColorAppearance Palette::appearance() const
{
    return m_appearance ? m_appearance->effective() : ColorAppearance::light;
}

const Palette::Colors &Palette::current() const
{
    return colors(appearance());
}

} // namespace quorvel
