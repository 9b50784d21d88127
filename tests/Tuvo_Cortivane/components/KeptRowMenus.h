#pragma once

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace quorvel::test {

// The menus and popups of the rows of a Repeater over KeptRows that would stay open when their row is handed
// another record (an `OnDemandPopup` stands for the popup it makes): neither their visibility follows the record
// by a binding, nor does the row close them when what it shows changes (`onReferenceIdChanged: linkMenu.close()`).
// A menu left open on a kept row acts on the record the row shows next. The rows are read from the files' declared
// objects: the delegate as written and, for a delegate of an app component (an inline one or another file), that
// component's own objects.
QStringList keptRowMenusLeftOpen(const QMap<QString, QString> &files);

} // namespace quorvel::test
