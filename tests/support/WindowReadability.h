#pragma once

#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QQuickItem;

namespace quorvel::test {

// What a user at this window size would miss: content that runs past the right or bottom edge with no
// scrolling view to reach it, and text that does not stand out from what is drawn behind it. Each entry
// names the item and says why, so a failure reads on its own.
struct WindowReadability
{
    // Items under `root` whose rectangle lies beyond the window, or beyond the content of the scrolling view
    // that holds them.
    static QStringList unreachable(QQuickItem *root);
    // Enabled texts under `root` (symbols left out) whose contrast with the picture behind them (`grab`, of
    // root's window) is below `minimumRatio` (WCAG contrast, 1 to 21). Texts and symbols are measured as drawn:
    // the ground is what most of the painted line shows, the ink its pixels at `inkShare` (a thin or tiny line's
    // never reach its colour), and never more than the text's own colour over that ground gives.
    static QStringList unreadable(QQuickItem *root, const QImage &grab, double minimumRatio);
    // Enabled texts under `root` (symbols left out) below the contrast every user reads at a glance, against
    // what is drawn behind them in `grab`: 4.5:1, and 3:1 for large text (18 pt, or 14 pt bold).
    // Painted texts count too: see faintPaintedTexts.
    static QStringList belowTextContrast(QQuickItem *root, const QImage &grab);
    // Lines of text an item paints itself (a canvas, a picture it draws), below 4.5:1 against their ground: each
    // such item tells what it painted through `QVariantList paintedTexts()`, maps of "text", "colour" and
    // "ground" as seen and "rect" in the item's points, and "pixels" as shown where it can tell them. A line
    // whose pixels show something else drawn across it (neither its ground, its ink nor a blend of the two: an
    // edge, a dot), or end before the line does (cut by the picture that holds it), is named too.
    static QStringList faintPaintedTexts(QQuickItem *root);
    static double contrastRatio(const QColor &first, const QColor &second);
    // Texts under `root` whose line is cut at the side, by their own box or a clipping view around them, with
    // no ellipsis to say so: a word the user reads as another ("Conversati").
    static QStringList cutTexts(QQuickItem *root);
    // Switches and radio buttons under `root` that sit off the words of their row: the middle of the mark
    // neither within a few pixels of the middle of the texts beside it (in the same parent) nor on their first
    // line.
    static QStringList offCentreControls(QQuickItem *root);
    // Pairs of texts under `root` (symbols left out) whose drawn lines cover each other on screen: what
    // each text paints, where it is seen, not the box it was given.
    static QStringList overlappingTexts(QQuickItem *root);
    // Chosen segments (checked tab buttons) under `root` that stand out from an unchosen one beside them
    // by less than `minimumRatio`, by their fill or by an outline (`grab` of root's window).
    static QStringList unclearSegments(QQuickItem *root, const QImage &grab, double minimumRatio = segmentRatio);
    // Unchosen switches and radio buttons, and check boxes and menu rows that can be ticked (ticked or not),
    // under `root` whose drawn mark (track, knob, ring, box) stands out from the ground around it by less than
    // `minimumRatio` (`grab` of root's window): a control or a state a user cannot find.
    static QStringList unclearControls(QQuickItem *root, const QImage &grab, double minimumRatio = segmentRatio);
    // State marks drawn as shapes under `root` (a step's dot, the ring around the current one, a beat's dot: shown
    // round rectangles between 5 and 16 points a side that fill or outline themselves) whose clearest pixel stands out
    // from the ground just outside them (`grab` of root's window) by less than `minimumRatio`; a track under a
    // mark declares `decorativeMark: true`.
    static QStringList faintMarks(QQuickItem *root, const QImage &grab, double minimumRatio = segmentRatio);
    // Symbols under `root` (the symbol font's glyphs, and texts of signs with no word: a button's ×, a "⚠")
    // that stand out from the picture behind them by less than `minimumRatio`.
    static QStringList faintSymbols(QQuickItem *root, const QImage &grab, double minimumRatio = segmentRatio);

    // Below this a text reads as a smudge: what a text drawn in the other appearance's colour gives. The
    // palettes' faintest captions stand at about 2.7.
    static constexpr double readableRatio = 2.2;
    // How far a chosen segment must stand out from the others to be told apart at a glance: 3:1.
    static constexpr double segmentRatio = 3.0;
    // A text every user reads at a glance: 4.5:1; large text 3:1.
    static constexpr double textRatio = 4.5;
    static constexpr double largeTextRatio = 3.0;
    // A pixel of a line that differs from its ground by at least this is ink; the ink is read at this share of
    // its pixels, from the one that stands out most.
    static constexpr double inkRatio = 1.15;
    static constexpr double inkShare = 0.97;
};

} // namespace quorvel::test
