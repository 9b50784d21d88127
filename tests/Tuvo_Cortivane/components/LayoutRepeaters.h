#pragma once

#include "QmlDeclarations.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>

class QQmlEngine;

namespace quorvel::test {

// Every Repeater whose rows a layout arranges, in a set of QML files, and what gives it its rows. Where the rows
// land is read through what the files declare: the object around the Repeater, an inline component's or another
// file's root type, the target of a component's default property alias (`SettingsSection`'s card), and an object
// given to a Loader or a view. Whether the type the rows land in is a layout is asked of the engine: it makes one
// of that type with the file's own imports and sees whether it is a Qt Quick layout or the app's FlowLayout.
class LayoutRepeaters
{
public:
    // The files by their path (`:/TuvoCortivane/…/Name.qml`); a file's name is the type it declares.
    LayoutRepeaters(QMap<QString, QString> files, QQmlEngine &engine);

    struct Found
    {
        QString where;   // path:line of the Repeater
        QString model;   // its model as written
        QString landsIn; // the declared type around it, and the type its rows land in
    };
    // The Repeaters in a layout whose model is neither KeptRows, a count nor a list written in the file.
    QList<Found> overAPlainList();
    // Files that could not be read and types the engine could not make: the sweep did not see these.
    QStringList problems() const { return m_problems; }
    int fileCount() const { return int(m_files.size()); }
    // How many Repeaters the files declare, wherever they stand.
    int repeaterCount() const;

private:
    struct Landing
    {
        QString type;
        const QmlDeclarations *file = nullptr;
        QString filePath;
    };
    Landing landing(const QString &type, const QString &filePath, int depth);
    Landing rootLanding(const QmlObject &root, const QString &filePath, int depth);
    bool isLayout(const Landing &where);
    void walk(const QmlObject &object, const QmlObject *parent, const QString &filePath, QList<Found> &found);

    QMap<QString, QmlDeclarations> m_files;
    QHash<QString, QString> m_pathOfType;
    QQmlEngine &m_engine;
    QHash<QString, bool> m_layoutTypes;
    QStringList m_problems;
};

} // namespace quorvel::test
