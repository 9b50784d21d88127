#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::test {

// One object declared in a QML file: its type as written, the property it is bound to (empty for a child of
// the object around it, "model" for `model: KeptRows {}`, "on" for `Behavior on x {}`), its id, the values of
// its other bindings as written, and the objects declared inside it. The root of a component that names a
// default property alias (`default property alias rows: card.data`) says whose children its children become.
// A type's own name without its qualifier ("QQC.Menu" → "Menu").
QString unqualifiedType(const QString &type);

struct QmlObject
{
    QString type;
    QString binding;
    QString id;
    int line = 0;
    QString defaultAliasTarget;
    QMap<QString, QString> values;
    QList<QmlObject> objects;

    const QmlObject *withId(const QString &wanted) const;
};

// What a QML file declares: its import lines, its root object and its inline components by name.
struct QmlDeclarations
{
    QStringList imports;
    QmlObject root;
    QMap<QString, QmlObject> components;
    // What could not be read, with its line: a file the reader does not understand is not a file it checked.
    QString error;

    static QmlDeclarations read(const QString &text);
};

// A set of files read into their declarations, with where each app type is declared: a file is the type of its name.
struct QmlFileSet
{
    explicit QmlFileSet(const QMap<QString, QString> &texts);

    // The declaration of an app type, as an inline component of `file` or as another file's root, and the file
    // that holds it; null for a type that is not the app's.
    const QmlObject *declarationOf(const QString &type, const QString &file, QString &declaredIn) const;
    // Each file's root and inline components, with the file's path.
    template<typename Visit>
    void forEachTop(Visit visit) const
    {
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            visit(file->root, file.key());
            for (const QmlObject &component : file->components)
                visit(component, file.key());
        }
    }

    QMap<QString, QmlDeclarations> files;
    QHash<QString, QString> pathOfType;
};

// Every QML file of the app as built into it, by its path (`:/TuvoCortivane/…/Name.qml`).
QMap<QString, QString> appQmlFiles();

} // namespace quorvel::test
