/*
 * Condenses a user's full name and first note into short texts for the first call. make does all
 * trimming and shortening once; dynamicVariables and greeting then only assemble the stored
 * fields, treating an empty field as unknown.
 */
#include "assistant/TuvoCallIntroContext.h"

#include "notes/JournalEntry.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr qsizetype titleLimit = 80;

QString withoutTrailingPunctuation(QString text)
{
    static const QString punctuation = u".!?,;:"_s;
    while (!text.isEmpty() && punctuation.contains(text.back()))
        text.chop(1);
    return text;
}

// Returns the text up to the first white space, so "Ann Lee" gives "Ann" and a single word is
// returned whole.
QString firstNameOf(const std::optional<QString> &fullName)
{
    const QString name = trimmedWhitespaceAndNewlines(fullName.value_or(QString()));
    if (name.isEmpty() || name.contains(u'@'))
        return {};
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name.at(i).isSpace())
            return name.left(i);
    return name;
}

QString titleOf(const QString &title)
{
    // The second trim removes a space that stood before the punctuation: "Plan ." becomes "Plan "
    // and then "Plan".
    QString text = trimmedWhitespaceAndNewlines(withoutTrailingPunctuation(trimmedWhitespaceAndNewlines(title)));
    if (text.size() <= titleLimit)
        return text;
    // Looks one character past the limit, so a word ending exactly at character 80 is kept whole.
    // Without a usable space the text is cut hard at 80.
    const qsizetype space = text.left(titleLimit + 1).lastIndexOf(u' ');
    text = space > 0 ? text.left(space) : text.left(titleLimit);
    return withoutTrailingPunctuation(trimmedWhitespaceAndNewlines(text));
}

} // namespace

TuvoCallIntroContext TuvoCallIntroContext::make(const std::optional<QString> &fullName, const std::optional<JournalEntry> &note)
{
    TuvoCallIntroContext context;
    context.firstName = firstNameOf(fullName);
    if (!note)
        return context;
    context.noteTitle = titleOf(note->title.value_or(QString()));
    for (const JournalTask &task : note->generatedTasks) {
        const QString title = trimmedWhitespaceAndNewlines(task.title);
        // Blank titles are skipped before counting, so they don't use up one of the three places.
        if (title.isEmpty())
            continue;
        context.noteTasks.append(title);
        if (context.noteTasks.size() == 3)
            break;
    }
    context.noteId = note->id;
    return context;
}

// Every key is present on each call; an unknown value is sent as empty text.
QMap<QString, QString> TuvoCallIntroContext::dynamicVariables(const QString &token) const
{
    return {{u"secret__tuvo_token"_s, token},
            {u"first_name"_s, firstName},
            {u"first_note_title"_s, noteTitle},
            {u"first_note_tasks"_s, noteTasks.join(u", "_s)},
            {u"first_note_id"_s, noteId ? lowerText(*noteId) : QString()}};
}

QString TuvoCallIntroContext::greeting() const
{
    QString text = firstName.isEmpty() ? u"Hi, I'm Tuvo."_s : u"Hi "_s + firstName + u", I'm Tuvo."_s;
    // Without a title the tasks aren't mentioned either, even if some were collected.
    if (noteTitle.isEmpty())
        return text + u" Tell me what you're working on this week and I'll keep track of it."_s;
    // The sentence adds its own full stop, which is why titleOf strips closing punctuation:
    // "Budget!" would otherwise read "Budget!.".
    text += u" I read your note about "_s + noteTitle + u". "_s;
    text += noteTasks.isEmpty() ? u"Want me to file it in a project so it's easy to find?"_s
                                : u"Want me to keep those tasks together in a project?"_s;
    return text;
}

} // namespace quorvel
