#include "Palette.h"

#include "AppAppearance.h"

#include <QtQml/QJSEngine>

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
    connect(&appearance, &AppAppearance::effectiveChanged, this, &Palette::changed);
}

const Palette::Colors &Palette::colors(ColorAppearance appearance)
{
    static const Colors light{
        // The brand deepened, for words and marks at 4.5:1 on white and on the brand's own faint tints.
        .accent = paletteHex(u"b00c70"),
        .window = paletteHex(u"ffffff"),
        .sidebar = paletteHex(u"f4f4f6"),
        .surface = paletteHex(u"f7f7f8"),
        .raisedSurface = paletteHex(u"ffffff"),
        .text = paletteHex(u"1d1d1f"),
        .secondaryText = paletteHex(u"5e5e63"),
        .tertiaryText = paletteHex(u"616166"),
        .separator = paletteHex(u"dcdce0"),
        .selection = Color::brandPink().withOpacity(0.14),
        .fill = paletteHex(u"1d1d1f").withOpacity(0.05),
        .destructive = paletteHex(u"c4261b"),
        .success = paletteHex(u"15803d"),
        .warning = paletteHex(u"8e5000"),
    };
    static const Colors dark{
        // Light enough for 4.5:1 on every dark surface and on the brand's tints over them.
        .accent = paletteHex(u"ff7ab8"),
        .window = paletteHex(u"1e1e20"),
        .sidebar = paletteHex(u"252528"),
        .surface = paletteHex(u"2a2a2d"),
        .raisedSurface = paletteHex(u"323236"),
        .text = paletteHex(u"f2f2f4"),
        .secondaryText = paletteHex(u"b4b4ba"),
        .tertiaryText = paletteHex(u"aaaab0"),
        .separator = paletteHex(u"3a3a3e"),
        .selection = Color::brandPink().withOpacity(0.28),
        .fill = paletteHex(u"ffffff").withOpacity(0.07),
        .destructive = paletteHex(u"ff7a73"),
        .success = paletteHex(u"3ccf6e"),
        .warning = paletteHex(u"ffb340"),
    };
    return appearance == ColorAppearance::dark ? dark : light;
}

QColor Palette::toQColor(const Color &color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.opacity));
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
    palette.setColor(QPalette::Highlight, toQColor(Color::brandPink()));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::PlaceholderText, toQColor(c.tertiaryText));
    palette.setColor(QPalette::ToolTipBase, toQColor(c.raisedSurface));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, toQColor(c.accent));
    palette.setColor(QPalette::Mid, toQColor(c.separator));
    palette.setColor(QPalette::Light, toQColor(c.raisedSurface));
    palette.setColor(QPalette::Midlight, toQColor(c.surface));
    palette.setColor(QPalette::Dark, toQColor(c.secondaryText));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, appearance == ColorAppearance::dark ? 160 : 60));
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
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool Palette::dark() const
{
    return m_appearance && m_appearance->isDark();
}

const Palette::Colors &Palette::current() const
{
    return colors(m_appearance ? m_appearance->effective() : ColorAppearance::light);
}

} // namespace quorvel
