#include "AppFonts.h"

#include <QtGui/QFont>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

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

void install()
{
    const QStringList faces = fallbacks();
    for (const QString &family : namedFamilies()) {
        if (!QFont::substitutes(family).isEmpty())
            continue;
        // A generic name ("Sans Serif", "serif") is no family of its own: Qt would take the first fallback
        // as the face itself. It goes to the face the desktop gives it first, then to the fallbacks.
        const QString face = QFontInfo(QFont(family)).family();
        QStringList chain;
        if (face.compare(family, Qt::CaseInsensitive) != 0)
            chain.append(face);
        chain += faces;
        QFont::insertSubstitutions(family, chain);
    }
}

} // namespace quorvel::AppFonts
