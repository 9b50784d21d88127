/*
 * Keeps a note's translations reachable under one key per language, whatever form the caller or
 * the stored map uses. Names pass through canonicalKey on every path: lookup tries that key and
 * then compares the canonical forms of the stored keys, and store clears the language's variants
 * before inserting. The two functions at the end apply this to a JournalEntry.
 */
#include "notes/TranslationKey.h"

#include "support/TextRules.h"

#include <algorithm>

namespace quorvel::TranslationKey {

// The names must be in lower case, since canonicalKey lower-cases its text before looking here.
// Several names may lead to one code, as "mandarin" and "chinese (simplified)" both give "zh".
const QMap<QString, QString> &aliases()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid and repeated calls give the same map.
    static const QMap<QString, QString> table = [] {
        QMap<QString, QString> map;
        const char16_t *const pairs[][2] = {
            {u"english", u"en"},   {u"spanish", u"es"},    {u"french", u"fr"},
            {u"german", u"de"},    {u"italian", u"it"},    {u"portuguese", u"pt"},
            {u"japanese", u"ja"},  {u"chinese", u"zh"},    {u"chinese (simplified)", u"zh"},
            {u"mandarin", u"zh"},  {u"mandarin chinese", u"zh"}, {u"bulgarian", u"bg"},
            {u"russian", u"ru"},   {u"ukrainian", u"uk"},  {u"korean", u"ko"},
            {u"arabic", u"ar"},    {u"hindi", u"hi"},      {u"dutch", u"nl"},
            {u"polish", u"pl"},    {u"turkish", u"tr"},    {u"swedish", u"sv"},
            {u"norwegian", u"no"}, {u"danish", u"da"},     {u"finnish", u"fi"},
            {u"greek", u"el"},     {u"czech", u"cs"},      {u"romanian", u"ro"},
            {u"hungarian", u"hu"}, {u"hebrew", u"he"},     {u"thai", u"th"},
            {u"vietnamese", u"vi"}, {u"indonesian", u"id"}, {u"serbian", u"sr"},
            {u"croatian", u"hr"},  {u"slovak", u"sk"},     {u"slovenian", u"sl"},
            {u"macedonian", u"mk"},
        };
        for (const auto &pair : pairs)
            map.insert(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1]));
        return map;
    }();
    return table;
}

// Each code that aliases can produce should have its label here; without one, displayName("en")
// would give "En" instead of "English".
const QMap<QString, QString> &labels()
{
    static const QMap<QString, QString> table = [] {
        QMap<QString, QString> map;
        const char16_t *const pairs[][2] = {
            {u"en", u"English"},   {u"es", u"Spanish"},    {u"fr", u"French"},     {u"de", u"German"},
            {u"it", u"Italian"},   {u"pt", u"Portuguese"}, {u"ja", u"Japanese"},   {u"zh", u"Chinese"},
            {u"bg", u"Bulgarian"}, {u"ru", u"Russian"},    {u"uk", u"Ukrainian"},  {u"ko", u"Korean"},
            {u"ar", u"Arabic"},    {u"hi", u"Hindi"},      {u"nl", u"Dutch"},      {u"pl", u"Polish"},
            {u"tr", u"Turkish"},   {u"sv", u"Swedish"},    {u"no", u"Norwegian"},  {u"da", u"Danish"},
            {u"fi", u"Finnish"},   {u"el", u"Greek"},      {u"cs", u"Czech"},      {u"ro", u"Romanian"},
            {u"hu", u"Hungarian"}, {u"he", u"Hebrew"},     {u"th", u"Thai"},       {u"vi", u"Vietnamese"},
            {u"id", u"Indonesian"}, {u"sr", u"Serbian"},   {u"hr", u"Croatian"},   {u"sk", u"Slovak"},
            {u"sl", u"Slovenian"}, {u"mk", u"Macedonian"},
        };
        for (const auto &pair : pairs)
            map.insert(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1]));
        return map;
    }();
    return table;
}

QString canonicalKey(QStringView languageName)
{
    const QString name = lowerCased(trimmedWhitespaceAndNewlines(languageName));
    // The second argument is the fallback. Codes aren't listed as aliases and so stay as they are:
    // " ES " becomes "es", and " Klingon " becomes "klingon".
    return aliases().value(name, name);
}

QString displayName(QStringView keyOrName)
{
    const auto label = labels().constFind(canonicalKey(keyOrName));
    if (label != labels().cend())
        return *label;
    const QString trimmed = trimmedWhitespaceAndNewlines(keyOrName);
    if (trimmed.isEmpty())
        return trimmed;
    // Works on the trimmed text, not the canonical key, so the rest keeps its case: " toki PONA "
    // becomes "Toki PONA". Cutting by grapheme keeps a letter together with its combining marks.
    return upperCased(graphemePrefix(trimmed, 1)) + graphemeDropPrefix(trimmed, 1);
}

std::optional<QString> lookup(const QMap<QString, QString> &translations, QStringView languageName)
{
    const QString key = canonicalKey(languageName);
    const auto exact = translations.constFind(key);
    if (exact != translations.cend())
        return *exact;
    // Reached only when the canonical key itself isn't stored. QMap orders keys by UTF-16 units,
    // which differs from code-point order beyond U+FFFF, so the keys are sorted again. With both
    // "Spanish" and "ES" stored, "ES" comes first and its text is returned.
    QStringList keys = translations.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return compareCodePoints(a, b) < 0; });
    for (const QString &candidate : keys) {
        if (canonicalKey(candidate) == key)
            return translations.value(candidate);
    }
    return std::nullopt;
}

// The map is taken by value, so the caller's own map stays unchanged until it assigns the result.
QMap<QString, QString> store(QMap<QString, QString> translations, QStringView languageName, const QString &text)
{
    const QString key = canonicalKey(languageName);
    // Without this, old variants would stay beside the new text. Storing "es" in a map holding
    // "ES" and "Spanish" leaves a single entry, "es".
    translations.removeIf([&key](const auto &entry) { return canonicalKey(entry.key()) == key; });
    translations.insert(key, text);
    return translations;
}

} // namespace quorvel::TranslationKey

namespace quorvel {

std::optional<QString> translation(const JournalEntry &entry, QStringView languageName)
{
    return TranslationKey::lookup(entry.translations, languageName);
}

void setTranslation(JournalEntry &entry, const QString &text, QStringView languageName)
{
    entry.translations = TranslationKey::store(entry.translations, languageName, text);
}

} // namespace quorvel
