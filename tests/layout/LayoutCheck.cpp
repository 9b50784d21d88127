/*
 * Reads up to four source trees and a feature order into memory, then tests their include and QML
 * import lines against that order. The Checker constructor indexes the files and parses the order;
 * run() first finds the features with their own QML module, then checks folders, then files. An
 * include goes through resolve() to a tree and path, an import straight to a feature name, and
 * both meet in checkUse(), which compares layers. Problems pile up in one list in the order found,
 * and listed crossings are judged last, once the files have been read.
 */
#include "LayoutCheck.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::layout {

QString Problem::toString() const
{
    return line > 0 ? u"%1:%2: %3"_s.arg(file).arg(line).arg(text) : u"%1: %2"_s.arg(file, text);
}

namespace {

enum class TreeKind { app, core, platform, import };

// One tree's files by path relative to its root, and by file name.
struct Tree
{
    TreeKind kind;
    QString root;
    QString label;
    QSet<QString> paths;
    QHash<QString, QStringList> byName;

    bool has(const QString &path) const { return paths.contains(path); }
};

Tree readTree(TreeKind kind, const QString &root)
{
    if (root.isEmpty())
        return Tree{kind, {}, {}, {}, {}};
    const QString absolute = QFileInfo(root).absoluteFilePath();
    Tree tree{kind, absolute, QFileInfo(absolute).fileName(), {}, {}};
    // Files of other kinds are indexed too, since the CMakeLists.txt search and the folder sizes
    // need more than sources.
    QDirIterator files(tree.root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QDir(tree.root).relativeFilePath(files.next());
        tree.paths.insert(path);
        tree.byName[QFileInfo(path).fileName()].append(path);
    }
    return tree;
}

QString featureOf(const QString &appPath)
{
    // screens/many/Part1.h gives screens; main.cpp, at the root, gives an empty name, which
    // checkUse lets pass.
    const qsizetype slash = appPath.indexOf(u'/');
    return slash < 0 ? QString() : appPath.left(slash);
}

// Where an include resolves, as the compiler's include folders would find it: beside the file, then from each
// tree's root; a bare name by its file name (the app's folders are include folders), the file's own feature
// first.
struct Resolved
{
    const Tree *tree = nullptr;
    QString path;
};

// Trees are told apart by address, here and in checkInclude, so from must be the same object that
// stands in order, not a copy. An include found nowhere gives nullopt, which the callers do not
// report.
std::optional<Resolved> resolve(const QString &include, const Tree &from, const QString &fromPath,
                                const QList<const Tree *> &order)
{
    // cleanPath folds the dots: ../Base.h from base/deep/Deep.h becomes base/Base.h, the form the
    // path set holds.
    const QString beside = QDir::cleanPath(QFileInfo(fromPath).path() + u'/' + include);
    if (from.has(beside))
        return Resolved{&from, beside};
    const bool bare = !include.contains(u'/');
    for (const Tree *tree : order) {
        if (!bare) {
            if (tree->has(include))
                return Resolved{tree, include};
            continue;
        }
        // A bare name is looked up at any depth: Base.h from base/deep/Deep.h is not beside it,
        // but the name index gives base/Base.h.
        const QStringList named = tree->byName.value(include);
        if (named.isEmpty())
            continue;
        // Two features may hold a file of the same name; preferring the includer's own keeps such
        // an include from counting as a use of the other feature.
        if (tree == &from && tree->kind == TreeKind::app) {
            const QString feature = featureOf(fromPath);
            for (const QString &path : named) {
                if (featureOf(path) == feature)
                    return Resolved{tree, path};
            }
        }
        return Resolved{tree, named.first()};
    }
    return std::nullopt;
}

// A lower layer number is nearer the bottom. crossings and crossingLine share one key, the pair
// text built in readOrder.
struct Order
{
    QHash<QString, int> layerOf;
    QSet<QString> crossings; // "from -> to"
    QHash<QString, int> crossingLine;
    QList<Problem> problems;
};

Order readOrder(const QString &file)
{
    Order order;
    QFile input(file);
    // An unreadable file leaves no layers, so checkUse finds nothing to compare, and each folder
    // directly in the app is reported as not placed as well.
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        order.problems.append({file, 0, u"the feature order cannot be read"_s});
        return order;
    }
    static const QRegularExpression crossing(u"^crossing\\s+(\\S+)\\s*->\\s*(\\S+)$"_s);
    QTextStream text(&input);
    int lineNumber = 0;
    int layer = 0;
    while (!text.atEnd()) {
        const QString line = text.readLine().section(u'#', 0, 0).trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        if (const auto match = crossing.match(line); match.hasMatch()) {
            // The pair is rebuilt with fixed spacing, so base->screens in the file still matches
            // the key checkUse builds.
            const QString pair = match.captured(1) + u" -> "_s + match.captured(2);
            order.crossings.insert(pair);
            order.crossingLine.insert(pair, lineNumber);
            continue;
        }
        // Lines base, screens other and top give base 0, screens and other 1, top 2. A name given
        // twice is reported and keeps the later layer.
        for (const QString &feature : line.split(u' ', Qt::SkipEmptyParts)) {
            if (order.layerOf.contains(feature))
                order.problems.append({file, lineNumber, u"%1 is named twice"_s.arg(feature)});
            order.layerOf.insert(feature, layer);
        }
        // Blank, comment and crossing lines have left the loop by now, so they do not raise the
        // layer.
        ++layer;
    }
    return order;
}

// Made for one run: the trees and the order are read in the constructor, and run() appends to
// m_problems without clearing it, so a second call would repeat its findings.
class Checker
{
public:
    Checker(const Trees &trees, const QString &orderFile)
        : m_app(readTree(TreeKind::app, trees.app))
        , m_core(readTree(TreeKind::core, trees.core))
        , m_platform(readTree(TreeKind::platform, trees.platform))
        , m_import(readTree(TreeKind::import, trees.import))
        , m_orderFile(orderFile)
        , m_order(readOrder(orderFile))
    {
        m_problems = m_order.problems;
    }

    QList<Problem> run()
    {
        // Must come before the files: checkImport asks m_moduleFeatures which features have a
        // module, and with an empty set an import of the app's own module would pass everywhere.
        findFeatureModules();
        checkFeatureFolders();
        checkFolderSizes();
        for (const Tree *tree : {&m_app, &m_core, &m_platform, &m_import}) {
            QStringList paths(tree->paths.cbegin(), tree->paths.cend());
            paths.sort();
            for (const QString &path : paths)
                checkFile(*tree, path);
        }
        // Runs after the files, because checkUse fills m_seenCrossings. A pair that runs down the
        // order, or names a feature the order lacks, returns from checkUse before being marked, so
        // it is reported here too.
        for (const QString &pair : std::as_const(m_order.crossings)) {
            if (!m_seenCrossings.contains(pair))
                m_problems.append({m_orderFile, m_order.crossingLine.value(pair),
                                   u"the crossing %1 no longer occurs: take it off the list"_s.arg(pair)});
        }
        return m_problems;
    }

private:
    QString shown(const Tree &tree, const QString &path) const { return tree.label + u'/' + path; }

    // The features built as a library with a QML module of their own: their folder's CMakeLists.txt calls
    // tuvo_feature_module.
    void findFeatureModules()
    {
        for (const QString &path : std::as_const(m_app.paths)) {
            // One slash means directly in a feature folder: base/CMakeLists.txt counts,
            // CMakeLists.txt and base/deep/CMakeLists.txt do not.
            if (path.count(u'/') != 1 || !path.endsWith(u"/CMakeLists.txt"_s))
                continue;
            QFile file(m_app.root + u'/' + path);
            if (file.open(QIODevice::ReadOnly | QIODevice::Text) && file.readAll().contains("tuvo_feature_module("))
                m_moduleFeatures.insert(featureOf(path));
        }
    }

    void checkFeatureFolders()
    {
        // A QDir made from an empty path means the working directory, whose folders would be
        // reported as features.
        if (m_app.root.isEmpty())
            return;
        const QStringList folders = QDir(m_app.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &folder : folders) {
            if (!m_order.layerOf.contains(folder))
                m_problems.append({shown(m_app, folder), 0, u"a feature folder the feature order does not place"_s});
        }
    }

    void checkFolderSizes()
    {
        QHash<QString, int> filesIn;
        // Each file counts for its direct folder: screens/many/Part1.h adds to screens/many and
        // not to screens.
        for (const QString &path : std::as_const(m_app.paths))
            ++filesIn[QFileInfo(path).path()];
        QStringList folders = filesIn.keys();
        folders.sort();
        for (const QString &folder : std::as_const(folders)) {
            // The dot is the path of files at the app's root, which have no limit.
            if (folder != u"."_s && filesIn.value(folder) > mostFilesInAFolder)
                m_problems.append({shown(m_app, folder), 0,
                                   u"holds %1 files; a folder holds at most %2: split it into sub-folders by screen or concern"_s
                                       .arg(filesIn.value(folder)).arg(mostFilesInAFolder)});
        }
    }

    void checkFile(const Tree &tree, const QString &path)
    {
        const bool source = path.endsWith(u".h"_s) || path.endsWith(u".cpp"_s);
        const bool qml = tree.kind == TreeKind::app && path.endsWith(u".qml"_s);
        if (!source && !qml)
            return;
        QFile file(tree.root + u'/' + path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        // Angle-bracket includes do not match, and the anchor at the line start passes over a
        // commented-out include.
        static const QRegularExpression include(u"^\\s*#\\s*include\\s+\"([^\"]+)\""_s);
        static const QRegularExpression import(u"^\\s*import\\s+(TuvoCortivane[\\w.]*)"_s);
        QTextStream text(&file);
        int lineNumber = 0;
        while (!text.atEnd()) {
            const QString line = text.readLine();
            ++lineNumber;
            if (source) {
                if (const auto match = include.match(line); match.hasMatch())
                    checkInclude(tree, path, lineNumber, match.captured(1));
            } else if (const auto match = import.match(line); match.hasMatch()) {
                checkImport(path, lineNumber, match.captured(1));
            }
        }
    }

    void checkInclude(const Tree &tree, const QString &path, int line, const QString &included)
    {
        switch (tree.kind) {
        case TreeKind::app: {
            // The app stands on top, so what it takes from the other trees is free; a use of one
            // of its own features still has to follow the order.
            const std::optional<Resolved> target = resolve(included, tree, path, {&m_app, &m_core, &m_platform, &m_import});
            if (target && target->tree == &m_app)
                checkUse(path, line, included, featureOf(target->path));
            return;
        }
        case TreeKind::core:
        case TreeKind::import: {
            // The app is searched last, so a name also found in a lower tree does not count as
            // reaching up.
            const std::optional<Resolved> target = resolve(included, tree, path, {&m_core, &m_platform, &m_import, &m_app});
            if (target && target->tree == &m_app)
                m_problems.append({shown(tree, path), line, u"includes %1, a file of the app above it"_s.arg(included)});
            return;
        }
        case TreeKind::platform: {
            const std::optional<Resolved> target = resolve(included, tree, path, {&m_platform, &m_core, &m_import, &m_app});
            if (!target)
                return;
            if (target->tree == &m_app || target->tree == &m_import
                || (target->tree == &m_core && !target->path.startsWith(u"support/"_s)))
                m_problems.append({shown(tree, path), line,
                                   u"includes %1, above Platform (which uses only QuorvelCore/support)"_s.arg(included)});
            return;
        }
        }
    }

    // A feature's module is named after its folder: TuvoCortivane.<Name> is the folder <name> (the name in lower
    // case). The app's own module, TuvoCortivane, holds every feature without a module of its own, so it is one
    // module with the file for those; for a feature with its own module it is a use of the top (app).
    void checkImport(const QString &path, int line, const QString &uri)
    {
        const QStringList parts = uri.split(u'.');
        if (parts.size() < 2) {
            if (m_moduleFeatures.contains(featureOf(path)))
                checkUse(path, line, uri, u"app"_s);
            return;
        }
        // Deeper URIs count for the same folder: TuvoCortivane.Base.Controls gives base.
        checkUse(path, line, uri, parts.at(1).toLower());
    }

    // The app's file at `path` uses `feature` through `what` (an include or an import).
    void checkUse(const QString &path, int line, const QString &what, const QString &feature)
    {
        const QString user = featureOf(path);
        // Files at the app's root, such as main.cpp, belong to no feature and may use any.
        if (user.isEmpty() || feature.isEmpty() || feature == user)
            return;
        const auto userLayer = m_order.layerOf.constFind(user);
        const auto usedLayer = m_order.layerOf.constFind(feature);
        if (userLayer == m_order.layerOf.cend() || usedLayer == m_order.layerOf.cend())
            return; // named once as a folder the order does not place
        // Strictly lower is needed: top (2) may use screens (1), but screens and other, both 1,
        // may not use each other.
        if (*usedLayer < *userLayer)
            return;
        const QString pair = user + u" -> "_s + feature;
        if (m_order.crossings.contains(pair)) {
            m_seenCrossings.insert(pair);
            return;
        }
        m_problems.append({shown(m_app, path), line,
                           *usedLayer == *userLayer
                               ? u"uses %1 of %2, a feature beside %3 in the feature order"_s.arg(what, feature, user)
                               : u"uses %1 of %2, a feature above %3 in the feature order"_s.arg(what, feature, user)});
    }

    Tree m_app;
    Tree m_core;
    Tree m_platform;
    Tree m_import;
    QString m_orderFile;
    Order m_order;
    QSet<QString> m_seenCrossings;
    QSet<QString> m_moduleFeatures;
    QList<Problem> m_problems;
};

} // namespace

QList<Problem> check(const Trees &trees, const QString &orderFile)
{
    return Checker(trees, orderFile).run();
}

} // namespace quorvel::layout
