// Every colour a view draws words or symbols with comes from a palette: the window palette, which follows the
// appearance, or the always-dark island's own. A fixed colour in a view reads in one appearance and not in the
// other (a red chosen on white is faint on the dark window, a grey chosen for the window is lost on the island).
// The views are every QML file of the app's sources; the palettes are C++ (Palette, IslandPalette), so no view
// is let off.

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The line without its comment: a "//" that opens a URL ("https://") stays.
QString withoutComment(const QString &line)
{
    static const QRegularExpression comment(uR"((^|\s)//.*$)"_s);
    return QString(line).remove(comment);
}

// Every colour name a QML string turns into a colour, but "transparent", which shows what is behind in both
// appearances.
const QStringList &colourNames()
{
    static const QStringList names = [] {
        QStringList all = QColor::colorNames();
        all.removeAll(u"transparent"_s);
        return all;
    }();
    return names;
}

// The fixed colours on one line of QML: a hex colour, a colour made from numbers (Qt.rgba and the like), a named
// colour. A name compared to a value or used as a key ("tone === \"green\"", { "orange": … }) is a word, not a
// colour.
QStringList fixedColoursIn(const QString &rawLine)
{
    static const QRegularExpression hex(uR"((?<=["'=])#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\b)"_s);
    static const QRegularExpression numbers(
        uR"(Qt\.(?:rgba?|hsla?|hsva?)\(\s*[-+.\d]+\s*,\s*[-+.\d]+\s*,\s*[-+.\d]+\s*(?:,[^)]*)?\))"_s);
    static const QRegularExpression named(uR"(["'](%1)["'])"_s.arg(colourNames().join(u'|')),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comparedOrCase(uR"((?:[=!]==?|\bcase)\s*$)"_s);
    static const QRegularExpression beforeKey(uR"([{,]\s*$)"_s);
    static const QRegularExpression afterKey(uR"(^\s*:)"_s);
    const QString line = withoutComment(rawLine);
    QStringList found;
    for (const QRegularExpression *pattern : {&hex, &numbers}) {
        QRegularExpressionMatchIterator matches = pattern->globalMatch(line);
        while (matches.hasNext())
            found << matches.next().captured(0);
    }
    QRegularExpressionMatchIterator names = named.globalMatch(line);
    while (names.hasNext()) {
        const QRegularExpressionMatch name = names.next();
        const QString before = line.left(name.capturedStart());
        const bool isKey = beforeKey.match(before).hasMatch() && afterKey.match(line.mid(name.capturedEnd())).hasMatch();
        if (!isKey && !comparedOrCase.match(before).hasMatch())
            found << name.captured(0);
    }
    return found;
}

// A view that draws words or a symbol: it holds a text or symbol item, or sets a text.
bool drawsWordsOrSymbols(const QString &source)
{
    static const QRegularExpression words(
        uR"(\b(?:Text|Label|TextField|TextArea|TextEdit|TextInput|Symbol|Button|ToolButton|RoundButton|CheckBox|RadioButton|Switch|MenuItem|ItemDelegate|TabButton|SmallSpinner)\s*\{|^\s*text\s*:)"_s,
        QRegularExpression::MultilineOption);
    return words.match(source).hasMatch();
}

struct LineCase
{
    const char *line;
    QStringList fixed;
};

TEST(ViewColoursTest, TheCheckTellsAFixedColourFromAPalettesAndFromAWord)
{
    const LineCase cases[] = {
        {R"(color: "#ff3b30")", {u"#ff3b30"_s}},
        {R"(readonly property color tint: high ? "#E5484D" : "#8E8E93")", {u"#E5484D"_s, u"#8E8E93"_s}},
        {R"(text: "<font color=\"#FF9500\">late</font>")", {u"#FF9500"_s}},
        {R"(border.color: Qt.rgba(1, 1, 1, 0.08))", {u"Qt.rgba(1, 1, 1, 0.08)"_s}},
        {R"(color: Qt.rgba(0, 0, 0, card.shadowOpacity))", {u"Qt.rgba(0, 0, 0, card.shadowOpacity)"_s}},
        {R"(color: Qt.hsla(0.5, 0.2, 0.4, 1))", {u"Qt.hsla(0.5, 0.2, 0.4, 1)"_s}},
        {R"(color: selected ? "white" : Palette.text)", {u"\"white\""_s}},
        {R"(palette.buttonText: 'Red')", {u"'Red'"_s}},
        // A palette's colour, or one made from it, is not fixed.
        {R"(color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08))", {}},
        {R"(color: IslandPalette.primaryAt(0.1))", {}},
        {R"(color: Qt.darker(Palette.prominentFill, 1.2))", {}},
        {R"(color: "transparent")", {}},
        // Words that name a colour: a tone compared, a key, a case, a comment, a channel or a link.
        {R"(color: row.tone === "green" ? Palette.success : Palette.secondaryText)", {}},
        {R"(readonly property var tones: ({ "secondary": secondary, "orange": Palette.warning }))", {}},
        {R"(case "red": return Palette.destructive)", {}},
        {R"(color: Palette.brand // not "#e51195", which fails on white)", {}},
        {R"(text: "#general")", {}},
        {R"(placeholderText: "https://meet.google.com/abc-defg-hij")", {}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(fixedColoursIn(QString::fromUtf8(c.line)), c.fixed) << c.line;
}

TEST(ViewColoursTest, EveryViewThatDrawsWordsOrSymbolsTakesItsColoursFromAPalette)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR "/Tuvo_Cortivane");
    QStringList fixed;
    int views = 0;
    QDirIterator files(root, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        if (!drawsWordsOrSymbols(source))
            continue;
        ++views;
        const QStringList lines = source.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (const QString &colour : fixedColoursIn(lines.at(i)))
                fixed << u"%1:%2: %3"_s.arg(path.mid(root.size() + 1)).arg(i + 1).arg(colour);
        }
    }
    EXPECT_GT(views, 100) << "the app's views were not found under " << root.toStdString();
    EXPECT_TRUE(fixed.isEmpty()) << "fixed colours in views (take them from Palette, or IslandPalette on the island):\n"
                                 << fixed.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel
