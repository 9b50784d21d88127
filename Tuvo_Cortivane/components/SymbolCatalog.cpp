#include "SymbolCatalog.h"

#include <QtCore/QHash>

namespace quorvel {

namespace {

const QHash<QString, char16_t> &glyphs()
{
    // Material Icons code points.
    static const QHash<QString, char16_t> table{
        {QStringLiteral("checkmark"), 0xE5CA},          // check
        {QStringLiteral("chevron.down"), 0xE5CF},       // expand_more
        {QStringLiteral("folder.badge.plus"), 0xE2CC},  // create_new_folder
        {QStringLiteral("folder"), 0xE2C7},             // folder
        {QStringLiteral("pause.fill"), 0xE034},         // pause
        {QStringLiteral("play.fill"), 0xE037},          // play_arrow
        {QStringLiteral("square.and.arrow.up"), 0xE6B8}, // ios_share
        {QStringLiteral("ellipsis"), 0xE5D3},           // more_horiz
        {QStringLiteral("xmark"), 0xE5CD},              // close
        {QStringLiteral("waveform.badge.exclamationmark"), 0xE1B8}, // graphic_eq
        {QStringLiteral("person.crop.circle.badge.checkmark"), 0xE174}, // how_to_reg
        {QStringLiteral("questionmark.circle"), 0xE887}, // help
        {QStringLiteral("envelope.badge"), 0xF18A},      // mark_email_unread
        {QStringLiteral("apple.logo"), 0xEA77},          // login (the icon font has no maker logos)
        {QStringLiteral("globe"), 0xE80B},               // public
    };
    return table;
}

} // namespace

SymbolCatalog::SymbolCatalog(QObject *parent)
    : QObject(parent)
{
}

bool SymbolCatalog::knows(const QString &name)
{
    return glyphs().contains(name);
}

QString SymbolCatalog::glyph(const QString &name)
{
    const auto found = glyphs().constFind(name);
    return found == glyphs().cend() ? QString() : QString(QChar(*found));
}

} // namespace quorvel
