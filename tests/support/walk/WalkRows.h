#pragma once

// What the walk holds every row of a shown list to: it says what its record says. A list is one `walk::listsIn`
// finds; the record a row stands for is read from the list's model at the row's index (an item model's roles, or
// the element of a plain list, whose fields are its keys or properties), and the row is checked where it shows it:
//   - the delegate's own properties of an id's or a title's name (its required properties) hold the model's values;
//   - the record's title is among the texts the row shows (its visible texts' and fields' `text`), by its display
//     role where the model has one ("Untitled" for an empty title), an elided text by what it shows of it;
//   - a state object the row made for itself (its class named "…State") holds the model's id and title under the
//     same names. A row whose model gives only the record's id (a list of ids) is held to the title the server's
//     row of that id holds (`server`), so a kept row that took its texts once, from the record it stood for before,
//     or a lookup that kept an old copy, is caught; without the server's rows (a backend of fixed answers), to the
//     title a state made anew for the same record reads. A state that says an edit of the record is still owed
//     (`unsavedNotice`) holds the user's words.
//   - given the server's rows, a record the model gives holds what the server's row of its id holds in the columns
//     of its fields' names (`title`, `displayName` as `display_name`), and a list some of whose records the server
//     holds shows none it no longer holds: once the app has read them, what it shows is what the server holds.
// An id is a field named `id` or ending in `Id`; a title one named `displayTitle`, `title`, `name`, `displayName`,
// `label` or `text`. A row whose record has no title is checked for its ids only; a row whose model gives no id
// (a card's fixed buttons, a list of words) stands for no record and is not checked.
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class QQuickWindow;

namespace walk {

// What the server holds: each row of the backend's tables by its id in lower case, its columns by name, and the ids
// of rows another device wrote or deleted since the app last read them (the app cannot show those yet).
struct ServerRows
{
    QHash<QString, QVariantMap> rows;
    QSet<QString> unread;
};

// Every fault of every row of every list shown in the window, each in words:
// "<window> <list place> row <i> shows \"X\" for record <id> whose title is \"Y\"". Given `checked`, each list
// whose rows stand for records is added to it as "<window> <list place> (<rows checked>)".
QStringList rowFaults(QQuickWindow *window, QStringList *checked = nullptr, const ServerRows *server = nullptr);

} // namespace walk
