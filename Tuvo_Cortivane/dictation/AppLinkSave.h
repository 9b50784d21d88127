#pragma once

class QQmlEngine;

namespace quorvel {

// Wires saving a copied link or chat: the shared coordinator over the clipboard, the link saver, the
// share-import function and its card. Called once the QML engine exists.
void installLinkSave(QQmlEngine &engine);

} // namespace quorvel
