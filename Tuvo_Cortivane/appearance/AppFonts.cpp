#include "AppFonts.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <future>

namespace quorvel::AppFonts {

QStringList fallbacks()
{
    return {QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans CJK SC")};
}

QStringList namedFamilies()
{
    QStringList families{QGuiApplication::font().family(),
                         QStringLiteral("Sans Serif"),
                         QStringLiteral("sans-serif"),
                         QStringLiteral("serif"),
                         QStringLiteral("Noto Serif"),
                         QStringLiteral("Noto Sans"),
                         QStringLiteral("DejaVu Sans"),
                         QStringLiteral("monospace")};
    families.removeDuplicates();
    return families;
}

FcConfig *configurationWithoutWebFontCopies()
{
    // Every WOFF and WOFF2 file is left out: desktops install them as web copies of faces they also hold as
    // TrueType, as the symbol font is, and Qt would read the compressed copy and decompress it at every start.
    // The rule is read before the fonts are listed, so the copies are never listed at all.
    static const char rules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><selectfont><rejectfont><glob>*.woff</glob><glob>*.woff2</glob></rejectfont></selectfont></fontconfig>)";
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules), FcFalse)
        || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool skipWebFontCopies()
{
    FcConfig *config = configurationWithoutWebFontCopies();
    if (!config)
        return false;
    const bool taken = FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    FcConfigDestroy(config);
    return taken;
}

namespace {

// Its end waits for the worker, should fonts never have been installed.
std::future<bool> &configurationAhead()
{
    static std::future<bool> pending;
    return pending;
}

} // namespace

void skipWebFontCopiesAhead()
{
    configurationAhead() = std::async(std::launch::async, skipWebFontCopies);
}

namespace {

// Whether the desktop holds a face of that family: listing by name compares names only, where a match scores
// every face.
bool isDesktopFamily(const QByteArray &family)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcObjectSet *familyOnly = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, familyOnly);
    const bool held = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(familyOnly);
    FcPatternDestroy(pattern);
    return held;
}

// The family the desktop's font configuration gives `name`: the name itself for a family it holds, the face it
// stands for for a generic name. Asked of fontconfig rather than through QFontInfo, which opens each face and
// sorts every fallback of it: eight of those were a tenth of the time before the first window.
QString desktopFamilyFor(const QString &name)
{
    const QByteArray family = name.toUtf8();
    if (isDesktopFamily(family))
        return name;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString found;
    FcChar8 *matched = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
        found = QString::fromUtf8(reinterpret_cast<const char *>(matched));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

void install()
{
    // No font is listed before the configuration they are listed from is in place.
    if (std::future<bool> &pending = configurationAhead(); pending.valid())
        pending.get();
    const QStringList faces = fallbacks();
    for (const QString &family : namedFamilies()) {
        if (!QFont::substitutes(family).isEmpty())
            continue;
        // A generic name ("Sans Serif", "serif") is no family of its own: Qt would take the first fallback
        // as the face itself. It goes to the face the desktop gives it first, then to the fallbacks.
        const QString face = desktopFamilyFor(family);
        QStringList chain;
        if (!face.isEmpty() && face.compare(family, Qt::CaseInsensitive) != 0)
            chain.append(face);
        chain += faces;
        QFont::insertSubstitutions(family, chain);
    }
}

std::future<void> matchAhead()
{
    return std::async(std::launch::async, [families = namedFamilies()] {
        for (const QString &family : families)
            QFontMetricsF(QFont(family)).height();
    });
}

} // namespace quorvel::AppFonts
