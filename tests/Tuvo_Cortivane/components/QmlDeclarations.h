#pragma once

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

} // namespace quorvel::test
