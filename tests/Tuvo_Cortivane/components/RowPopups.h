#pragma once

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace quorvel::test {

// The menus, popups and dialogs a list makes with every row it makes: declared in a row (a Repeater's or a
// view's delegate) outside a `Component`, in the row as written or in any of the app's components it holds, however
// deep. A list of a heavy account makes dozens of rows at a time, again at every scroll and change; a popup the
// user may never open costs each of them its making. Each is named by file:line, its type and id, the component
// that holds it and the row it comes with.
QStringList popupsMadeWithEveryRow(const QMap<QString, QString> &files);

} // namespace quorvel::test
