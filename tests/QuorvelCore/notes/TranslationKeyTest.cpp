/*
 * Exercises the static lookups of TranslationKey and the two journal entry functions on small
 * maps. A written language name is reduced to one canonical key, and display, lookup and storing
 * all compare names through that key, so spelling, case and outer spaces stop mattering. The
 * stored maps may still hold old spellings, and the last two tests fix which of them wins and when
 * they disappear.
 */
#include "notes/TranslationKey.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

QMap<QString, QString> dictionary(std::initializer_list<std::pair<QString, QString>> entries)
{
    QMap<QString, QString> map;
    for (const auto &[key, text] : entries)
        map.insert(key, text);
    return map;
}

} // namespace

TEST(TranslationKeyTest, TablesAndCanonicalKeys)
{
    EXPECT_EQ(TranslationKey::aliases().size(), 37);
    EXPECT_EQ(TranslationKey::labels().size(), 34);
    EXPECT_EQ(TranslationKey::canonicalKey(u"Spanish"_s), u"es"_s);
    EXPECT_EQ(TranslationKey::canonicalKey(u"\t SPANISH \n"_s), u"es"_s);
    EXPECT_EQ(TranslationKey::canonicalKey(u"es"_s), u"es"_s);
    EXPECT_EQ(TranslationKey::canonicalKey(u"Klingon"_s), u"klingon"_s);
    EXPECT_EQ(TranslationKey::canonicalKey(u"Chinese (Simplified)"_s), u"zh"_s);
    // Not folded into zh like the simplified form, so texts in the two scripts keep separate
    // entries.
    EXPECT_EQ(TranslationKey::canonicalKey(u"Chinese (Traditional)"_s), u"chinese (traditional)"_s);
}

TEST(TranslationKeyTest, DisplayNames)
{
    EXPECT_EQ(TranslationKey::displayName(u"ES"_s), u"Spanish"_s);
    EXPECT_EQ(TranslationKey::displayName(u"mandarin chinese"_s), u"Chinese"_s);
    EXPECT_EQ(TranslationKey::displayName(u"  esperanto "_s), u"Esperanto"_s);
    EXPECT_EQ(TranslationKey::displayName(u"no"_s), u"Norwegian"_s);
    EXPECT_EQ(TranslationKey::displayName(u""_s), u""_s);
    EXPECT_EQ(TranslationKey::displayName(u"Chinese (Traditional)"_s), u"Chinese (Traditional)"_s);
    // Upper-casing ß gives two letters, so the capitalised name is one character longer than the
    // input.
    EXPECT_EQ(TranslationKey::displayName(u"ßwahili"_s), u"SSwahili"_s);
}

TEST(TranslationKeyTest, LookupPrefersTheCanonicalKeyThenTheFirstVariant)
{
    EXPECT_EQ(TranslationKey::lookup(dictionary({{u"Español"_s, u"x"_s}, {u"spanish"_s, u"y"_s}}), u"es"_s), u"y"_s);
    EXPECT_EQ(TranslationKey::lookup(dictionary({{u"es"_s, u"a"_s}, {u"Spanish"_s, u"b"_s}}), u"SPANISH"_s), u"a"_s);
    // Without an "es" entry the map's order decides: "S" sorts before "s", so "Spanish" is met
    // first.
    EXPECT_EQ(TranslationKey::lookup(dictionary({{u"spanish"_s, u"lower"_s}, {u"Spanish"_s, u"upper"_s}}), u"es"_s),
              u"upper"_s);
    EXPECT_EQ(TranslationKey::lookup(dictionary({{u"fr"_s, u"a"_s}}), u"German"_s), std::nullopt);
    EXPECT_EQ(TranslationKey::lookup({}, u"German"_s), std::nullopt);
}

TEST(TranslationKeyTest, StoreReplacesEveryVariantOfTheLanguage)
{
    // "Spanish" and "ES" both reduce to es, so two entries collapse into one.
    const QMap<QString, QString> stored = TranslationKey::store(
        dictionary({{u"Spanish"_s, u"1"_s}, {u"ES"_s, u"2"_s}, {u"fr"_s, u"3"_s}}), u"spanish"_s, u"new"_s);
    EXPECT_EQ(stored, dictionary({{u"es"_s, u"new"_s}, {u"fr"_s, u"3"_s}}));

    JournalEntry entry;
    setTranslation(entry, u"hola"_s, u" Spanish"_s);
    EXPECT_EQ(entry.translations, dictionary({{u"es"_s, u"hola"_s}}));
    EXPECT_EQ(translation(entry, u"ES"_s), u"hola"_s);
}
