#pragma once

#include <QtCore/QCryptographicHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// What an owed edit of one note field was made over: the row's "updated_at" then and, when known, the
// field's value then. Its write changes the row only while it is still that version, or while the field
// still holds that value; otherwise it fails with OwedEditConflict and writes nothing.
// `tried` holds the digests (editDigest) of the values this edit already sent without an answer: one of
// them found stored was this edit's own write, carried out with its answer lost, not a change made elsewhere.
struct EditMadeOver
{
    QString updatedAt;
    std::optional<QString> was;
    QStringList tried = {};
};

// A short stand-in for a value kept beside an owed edit (a text may be a long paste).
inline QString editDigest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace quorvel
