#include "Palette.h"

#include "AppAppearance.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

Color hex(const char16_t *text)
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
        .accent = Color::brandPink(),
        .window = hex(u"ffffff"),
        .sidebar = hex(u"f4f4f6"),
        .surface = hex(u"f7f7f8"),
        .raisedSurface = hex(u"ffffff"),
        .text = hex(u"1d1d1f"),
        .secondaryText = hex(u"6e6e73"),
        .tertiaryText = hex(u"9a9aa0"),
        .separator = hex(u"dcdce0"),
        .selection = Color::brandPink().withOpacity(0.14),
        .fill = hex(u"1d1d1f").withOpacity(0.05),
        .destructive = hex(u"d92d20"),
        .success = hex(u"1e9e4a"),
        .warning = hex(u"c77700"),
    };
    static const Colors dark{
        .accent = hex(u"f0469f"),
        .window = hex(u"1e1e20"),
        .sidebar = hex(u"252528"),
        .surface = hex(u"2a2a2d"),
        .raisedSurface = hex(u"323236"),
        .text = hex(u"f2f2f4"),
        .secondaryText = hex(u"a7a7ad"),
        .tertiaryText = hex(u"77777d"),
        .separator = hex(u"3a3a3e"),
        .selection = Color::brandPink().withOpacity(0.28),
        .fill = hex(u"ffffff").withOpacity(0.07),
        .destructive = hex(u"ff6159"),
        .success = hex(u"3ccf6e"),
        .warning = hex(u"ffb340"),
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
