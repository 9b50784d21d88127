#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// Takes who the user is out of a log line before it may leave the machine: UUIDs become "<id>", e-mail
// addresses "<email>", and each of the given names (the profile's full name, its words, the user name) "<name>",
// matched as whole words in any letter case.
class IdentityMask
{
public:
    static constexpr auto idMark = u"<id>";
    static constexpr auto emailMark = u"<email>";
    static constexpr auto nameMark = u"<name>";

    IdentityMask() = default;
    explicit IdentityMask(const QStringList &names);

    QString apply(QString text) const;
    const QStringList &names() const { return m_names; }

    // The texts of a profile worth masking: the full name, each word of it of two characters or more, the
    // user name with and without "@".
    static QStringList namesOf(const QString &fullName, const QString &username);

private:
    // Longest first, so a full name is masked before its words.
    QStringList m_names;
};

} // namespace quorvel
