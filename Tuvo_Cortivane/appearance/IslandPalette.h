#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The colours of the surfaces that are dark in both appearances: the island and what hangs from it (its call
// card, the coach card, the recent dictations bubble). Their words take these, never the window palette's,
// which is dark on light in the Light appearance.
class IslandPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    // Small words in the brand's colour on the face: the brand lightened until they read as drawn.
    Q_PROPERTY(QColor brandText READ brandText CONSTANT)
    // Under white words: the brand deepened to 4.5:1.
    Q_PROPERTY(QColor prominentFill READ prominentFill CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    // The opaque grounds: the island's face, a card under it, a raised key or field, and the controls' own.
    Q_PROPERTY(QColor face READ face CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor window READ window CONSTANT)
    Q_PROPERTY(QColor base READ base CONSTANT)
    Q_PROPERTY(QColor button READ button CONSTANT)

public:
    static QColor brand();
    static QColor brandText();
    static QColor prominentFill();
    static QColor red();
    static QColor green();
    static QColor orange();
    static QColor primary();
    static QColor secondary();
    static QColor tertiary();
    static QColor face();
    static QColor card();
    static QColor raised();
    static QColor window();
    static QColor base();
    static QColor button();

    // The primary (white) at `opacity`: the faint fills and outlines of controls on the dark face.
    Q_INVOKABLE static QColor primaryAt(double opacity);

    static IslandPalette &shared();
    static IslandPalette *create(QQmlEngine *, QJSEngine *);

private:
    IslandPalette() = default;
};

} // namespace quorvel
