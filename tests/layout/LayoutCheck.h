#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::layout {

// The source trees the check reads; an empty path is left out.
struct Trees
{
    QString app;      // Tuvo_Cortivane/
    QString core;     // QuorvelCore/
    QString platform; // Platform/
    QString import;   // QuorvelImport/
};

// A line that breaks the layout, where it stands (line 0: the file or folder as a whole).
struct Problem
{
    QString file;
    int line = 0;
    QString text;

    QString toString() const;
};

// The most files a folder of the app holds directly.
inline constexpr int mostFilesInAFolder = 80;

// Reads the app's feature order (`orderFile`, see Tuvo_Cortivane/feature-order.txt) and every include and
// QML import line of the trees, and returns what runs against it:
// - an app feature including or importing a feature that is not below it in the order, unless the pair is
//   listed as a crossing still to undo (a listed crossing that no longer occurs is a problem too, so the list
//   only shrinks). A QML module's URI names its folder: TuvoCortivane.<Name> is the feature <name> (lower
//   case). The app's own module, TuvoCortivane, is the module of every feature without one of its own; a
//   feature with its own module (its folder's CMakeLists.txt calls tuvo_feature_module) that imports it uses
//   the top feature, app;
// - an app folder (the feature's top folder not counted apart) that the order does not name;
// - QuorvelCore, QuorvelImport or Platform including a file of the app, and Platform a core feature;
// - a folder of the app holding more than `mostFilesInAFolder` files directly.
// (Calls that wait for another program on the UI thread are WaitingCalls.h's.)
QList<Problem> check(const Trees &trees, const QString &orderFile);

} // namespace quorvel::layout
