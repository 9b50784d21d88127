#include "appearance/AppFonts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QFontInfo>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The files `config` lists, by name.
QStringList listedFiles(FcConfig *config)
{
    QStringList names;
    FcPattern *all = FcPatternCreate();
    FcObjectSet *fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet *fonts = FcFontList(config, all, fileOnly)) {
        for (int index = 0; index < fonts->nfont; ++index) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch)
                names << QFileInfo(QString::fromUtf8(reinterpret_cast<const char *>(file))).fileName();
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(all);
    names.sort();
    return names;
}

// Any TrueType file of the machine's own fonts.
QString someTrueTypeFile()
{
    FcConfig *machine = FcInitLoadConfigAndFonts();
    QString found;
    FcPattern *all = FcPatternCreate();
    FcObjectSet *fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet *fonts = machine ? FcFontList(machine, all, fileOnly) : nullptr) {
        for (int index = 0; index < fonts->nfont && found.isEmpty(); ++index) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch
                && QByteArray(reinterpret_cast<const char *>(file)).endsWith(".ttf"))
                found = QString::fromUtf8(reinterpret_cast<const char *>(file));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(all);
    if (machine)
        FcConfigDestroy(machine);
    return found;
}

// A desktop whose one font folder holds a face as a TrueType file and its web-font copies; the configuration file
// is named to fontconfig for as long as this lives.
class OneFaceDesktop
{
public:
    OneFaceDesktop()
    {
        const QString fonts = m_folder.filePath(QStringLiteral("fonts"));
        QDir().mkpath(fonts);
        const QString face = someTrueTypeFile();
        m_complete = !face.isEmpty();
        for (const char *name : {"Face.ttf", "Face.woff", "Face.woff2"})
            m_complete = QFile::copy(face, QDir(fonts).filePath(QString::fromLatin1(name))) && m_complete;
        QFile config(m_folder.filePath(QStringLiteral("fonts.conf")));
        m_complete = config.open(QIODevice::WriteOnly) && m_complete;
        config.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>")
                         .arg(fonts, m_folder.filePath(QStringLiteral("cache")))
                         .toUtf8());
        config.close();
        m_earlier = qgetenv("FONTCONFIG_FILE");
        qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
    }
    ~OneFaceDesktop()
    {
        if (m_earlier.isNull())
            qunsetenv("FONTCONFIG_FILE");
        else
            qputenv("FONTCONFIG_FILE", m_earlier);
    }
    bool complete() const { return m_complete; }

private:
    QTemporaryDir m_folder;
    QByteArray m_earlier;
    bool m_complete = true;
};

} // namespace

// The symbol font is installed as TrueType and as WOFF2; Qt took the WOFF2 and decompressed it at every start.
TEST(AppFontsTest, TheFontsListedForTheAppLeaveOutWebFontCopies)
{
    OneFaceDesktop desktop;
    ASSERT_TRUE(desktop.complete());
    FcConfig *asTheDesktopHasIt = FcInitLoadConfigAndFonts();
    ASSERT_NE(asTheDesktopHasIt, nullptr);
    EXPECT_EQ(listedFiles(asTheDesktopHasIt),
              (QStringList{QStringLiteral("Face.ttf"), QStringLiteral("Face.woff"), QStringLiteral("Face.woff2")}))
        << "the fixture lists the copies";
    FcConfigDestroy(asTheDesktopHasIt);

    FcConfig *forTheApp = AppFonts::configurationWithoutWebFontCopies();
    ASSERT_NE(forTheApp, nullptr);
    EXPECT_EQ(listedFiles(forTheApp), QStringList{QStringLiteral("Face.ttf")});
    FcConfigDestroy(forTheApp);
}

// Every family the views name falls back to the emoji and CJK faces; a generic name goes first to the face Qt
// itself draws it with, since Qt would otherwise take the first fallback as the face.
TEST(AppFontsTest, EveryNamedFamilyGoesToTheFaceQtDrawsItWithThenToTheFallbacks)
{
    QHash<QString, QString> drawnWith;
    for (const QString &family : AppFonts::namedFamilies()) {
        QFont::removeSubstitutions(family);
        drawnWith.insert(family, QFontInfo(QFont(family)).family());
    }
    AppFonts::install();
    for (const QString &family : AppFonts::namedFamilies()) {
        const QStringList chain = QFont::substitutes(family);
        QStringList expected;
        if (drawnWith.value(family).compare(family, Qt::CaseInsensitive) != 0)
            expected << drawnWith.value(family);
        expected += AppFonts::fallbacks();
        // Qt keeps substitutions in lower case.
        for (QString &name : expected)
            name = name.toLower();
        EXPECT_EQ(chain, expected) << family.toStdString();
    }
}

namespace {

// Each named family's substitutions, put back as they were when this ends: install() sets them for the process.
class KeptSubstitutions
{
public:
    KeptSubstitutions()
    {
        for (const QString &family : AppFonts::namedFamilies())
            m_chains.insert(family, QFont::substitutes(family));
    }
    ~KeptSubstitutions()
    {
        for (auto chain = m_chains.cbegin(); chain != m_chains.cend(); ++chain) {
            QFont::removeSubstitutions(chain.key());
            if (!chain.value().isEmpty())
                QFont::insertSubstitutions(chain.key(), chain.value());
        }
    }

private:
    QHash<QString, QStringList> m_chains;
};

// The process's current font configuration, put back when this ends.
class KeptConfiguration
{
public:
    KeptConfiguration()
        : m_current(FcConfigReference(nullptr))
    {
    }
    ~KeptConfiguration()
    {
        FcConfigSetCurrent(m_current);
        FcConfigDestroy(m_current);
    }

private:
    FcConfig *m_current;
};

} // namespace

// Read on a worker while the application object is made, the configuration without web copies is the one the fonts
// are listed from once they are installed: installing waits for it.
TEST(AppFontsTest, TheConfigurationReadAheadIsInPlaceOnceTheFontsAreInstalled)
{
    const KeptConfiguration keptConfiguration;
    const KeptSubstitutions keptSubstitutions;
    OneFaceDesktop desktop;
    ASSERT_TRUE(desktop.complete());
    for (const QString &family : AppFonts::namedFamilies())
        QFont::removeSubstitutions(family);

    AppFonts::skipWebFontCopiesAhead();
    AppFonts::install();
    EXPECT_EQ(listedFiles(nullptr), QStringList{QStringLiteral("Face.ttf")});
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("serif")).isEmpty()) << "the fonts were installed";
}

// Matching the named families ahead, on a worker, leaves each drawn with the face it is drawn with on this thread.
TEST(AppFontsTest, MatchingTheFamiliesAheadChangesNoFace)
{
    AppFonts::install();
    QHash<QString, QString> before;
    for (const QString &family : AppFonts::namedFamilies())
        before.insert(family, QFontInfo(QFont(family)).family());
    AppFonts::matchAhead().get();
    for (const QString &family : AppFonts::namedFamilies())
        EXPECT_EQ(QFontInfo(QFont(family)).family(), before.value(family)) << family.toStdString();
}
