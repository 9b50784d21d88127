/*
 * Finds by regular expression which of the app's QML files become windows, and names a live window
 * in the same form, so the two can be compared. inSources() walks the tree twice: first the QML
 * files, for their root and inner types, then the C++ files, for window classes and the QML they
 * load. of() starts from a live window's QML context instead. kindOfUrl() turns qrc URLs into the
 * relative paths that the QML walk takes from disk.
 */
#include "WindowKinds.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::test::WindowKinds {

namespace {

// A module's file sits at qrc:/TuvoCortivane/<Module>/<path>; its source at <module>/<path>.
QString kindOfUrl(const QUrl &url)
{
    static const QString prefix = QStringLiteral("qrc:/TuvoCortivane/");
    const QString text = url.toString();
    if (!text.startsWith(prefix))
        return {};
    QString path = text.mid(prefix.size());
    const qsizetype slash = path.indexOf(u'/');
    // Only the module's folder is lower-cased: "Settings/SettingsWindow.qml" gives
    // "settings/SettingsWindow.qml". A file directly under the prefix keeps its name.
    return slash < 0 ? path : path.left(slash).toLower() + path.mid(slash);
}

QString readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text and so declares no types.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString withoutComments(QString source)
{
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral(R"((^|\s)//[^\n]*)"));
    return source.remove(block).remove(line);
}

// A type as the file names it, without its import's qualifier ("QQ.Window" is a Window).
QString bareType(const QString &name)
{
    return name.section(u'.', -1);
}

struct QmlFile
{
    QString kind;
    QString rootType;
    QStringList innerTypes;
};

} // namespace

QStringList inSources(const QString &appRoot)
{
    // Indentation tells the two apart: a type at column 0 is the root, one after spaces or tabs is
    // an inner one. Either must begin its line to be seen.
    static const QRegularExpression rootDeclaration(QStringLiteral(R"(^([A-Z][\w.]*)\s*\{)"), QRegularExpression::MultilineOption);
    static const QRegularExpression innerDeclaration(QStringLiteral(R"(^[ \t]+([A-Z][\w.]*)\s*\{)"), QRegularExpression::MultilineOption);
    const QString root = QFileInfo(appRoot).absoluteFilePath() + u'/';

    QHash<QString, QmlFile> files; // by type name
    QList<QmlFile> all;
    QDirIterator qml(appRoot, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        const QString path = qml.next();
        const QString source = withoutComments(readAll(path));
        QmlFile file{QFileInfo(path).absoluteFilePath().mid(root.size()), {}, {}};
        if (const auto match = rootDeclaration.match(source); match.hasMatch())
            file.rootType = bareType(match.captured(1));
        for (auto it = innerDeclaration.globalMatch(source); it.hasNext();)
            file.innerTypes << bareType(it.next().captured(1));
        all.append(file);
        files.insert(QFileInfo(path).completeBaseName(), file);
    }

    // Window types: Qt's, and every file of the app whose root is one, to the last file built on another.
    QSet<QString> windowTypes{QStringLiteral("Window"), QStringLiteral("ApplicationWindow")};
    // Files come in no useful order, so passes repeat until one adds nothing; -1 makes the first
    // pass run. If A.qml is built on B and B.qml on Window, and A is read first, pass one adds B,
    // pass two adds A and pass three ends the loop.
    for (qsizetype grown = -1; grown != windowTypes.size();) {
        grown = windowTypes.size();
        for (const QmlFile &file : std::as_const(all))
            if (windowTypes.contains(file.rootType))
                windowTypes.insert(QFileInfo(file.kind).completeBaseName());
    }
    // A window type another file is built on is a base: its windows are counted where they are declared.
    QSet<QString> bases;
    for (const QmlFile &file : std::as_const(all))
        if (windowTypes.contains(file.rootType))
            bases.insert(file.rootType);

    QSet<QString> kinds;
    for (const QmlFile &file : std::as_const(all)) {
        const QString type = QFileInfo(file.kind).completeBaseName();
        if (windowTypes.contains(file.rootType) && !bases.contains(type))
            kinds.insert(file.kind);
        // This names the declaring file, not the inner type, and applies to bases too: a base left
        // out above still counts if it declares a window inside itself.
        for (const QString &inner : file.innerTypes)
            if (windowTypes.contains(inner))
                kinds.insert(file.kind);
    }

    // C++ windows: the classes derived from a Qt Quick window, and the QML each source file that makes one loads.
    static const QRegularExpression derived(QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:QQuickWindow|QQuickView)\b)"));
    static const QRegularExpression moduleUrl(QStringLiteral(R"re("(qrc:/TuvoCortivane/[^"]+\.qml)")re"));
    QStringList windowClasses{QStringLiteral("QQuickWindow"), QStringLiteral("QQuickView")};
    QList<std::pair<QString, QString>> sources;
    QDirIterator cpp(appRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (cpp.hasNext()) {
        const QString path = cpp.next();
        const QString source = withoutComments(readAll(path));
        for (auto it = derived.globalMatch(source); it.hasNext();)
            windowClasses << it.next().captured(1);
        if (path.endsWith(QStringLiteral(".cpp")))
            sources.append({path, source});
    }
    // Built only after the whole walk, since a class found in a header read late must still match
    // in a source read early. That is why the sources are kept until here.
    const QRegularExpression makesWindow(QStringLiteral(R"((?:\bnew\s+|make_unique<|make_shared<)(%1)\b)").arg(windowClasses.join(u'|')));
    for (const auto &[path, source] : std::as_const(sources)) {
        if (!makesWindow.match(source).hasMatch())
            continue;
        // All module URLs in such a source count, whichever of its objects loads them.
        for (auto it = moduleUrl.globalMatch(source); it.hasNext();)
            kinds.insert(kindOfUrl(QUrl(it.next().captured(1))));
    }
    // A QSet has no stable order; sorting makes the result the same from run to run.
    QStringList sorted(kinds.cbegin(), kinds.cend());
    sorted.sort();
    return sorted;
}

QString of(const QQuickWindow *window)
{
    if (const QQmlContext *context = qmlContext(window))
        return kindOfUrl(context->baseUrl());
    // The first child with a context decides, even if its URL lies outside the app's prefix and
    // gives an empty kind.
    if (const QQuickItem *content = window->contentItem())
        for (const QQuickItem *child : content->childItems())
            if (const QQmlContext *context = qmlContext(child))
                return kindOfUrl(context->baseUrl());
    return {};
}

} // namespace quorvel::test::WindowKinds
