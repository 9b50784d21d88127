/*
 * Replaces e-mail addresses, UUIDs and a profile's names in a text with fixed marks. namesOf()
 * lists the texts to hide, the constructor cleans and orders them, and apply() runs the
 * replacements in a set order.
 */
#include "IdentityMask.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const QRegularExpression &uuidPattern()
{
    static const QRegularExpression pattern(
        u"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"_s);
    return pattern;
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(u"[\\w.%+'-]+@[\\w-]+(?:\\.[\\w-]+)+"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

IdentityMask::IdentityMask(const QStringList &names)
{
    // Drops blanks, single characters and repeats in another letter case, so namesOf() may return
    // an empty full name or the same word twice.
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.size() >= 2 && !m_names.contains(trimmed, Qt::CaseInsensitive))
            m_names.append(trimmed);
    }
    std::stable_sort(m_names.begin(), m_names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QStringList IdentityMask::namesOf(const QString &fullName, const QString &username)
{
    // "Ann Lee" with "annl" gives "Ann Lee", "Ann", "Lee", "annl" and "@annl". Sorted by length,
    // "Ann Lee" is masked as one "<name>" instead of two.
    QStringList names{fullName};
    for (const QString &word : fullName.split(u' ', Qt::SkipEmptyParts))
        if (word.size() >= 2)
            names.append(word);
    if (!username.isEmpty()) {
        names.append(username);
        names.append(u'@' + username);
    }
    return names;
}

QString IdentityMask::apply(QString text) const
{
    // E-mails first: an address may hold a name or a UUID that would otherwise break it apart.
    text.replace(emailPattern(), QString::fromUtf16(emailMark));
    text.replace(uuidPattern(), QString::fromUtf16(idMark));
    for (const QString &name : m_names) {
        // The name is escaped because it may hold pattern characters such as a dot. The
        // look-behind also bars "@", so "annl" does not match inside "@annl"; the longer entry
        // takes that whole, sign included. "Ann" leaves "Anna" untouched.
        const QRegularExpression word(u"(?<![\\w@])"_s + QRegularExpression::escape(name) + u"(?!\\w)"_s,
                                      QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::UseUnicodePropertiesOption);
        text.replace(word, QString::fromUtf16(nameMark));
    }
    return text;
}

} // namespace quorvel
