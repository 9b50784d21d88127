#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Symbol names of the views (as the screens name them) mapped to glyphs of the Material Icons font.
// An unknown name has no glyph: the Symbol component then draws a visible fallback.
class SymbolCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString fontFamily = QStringLiteral("Material Icons");
    static inline const QString fallbackGlyph = QStringLiteral("?");

    explicit SymbolCatalog(QObject *parent = nullptr);

    Q_INVOKABLE static bool knows(const QString &name);
    // The glyph text, or empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString &name);
    Q_INVOKABLE static QString family() { return fontFamily; }
};

} // namespace quorvel
