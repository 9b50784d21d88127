// The one writer of the files rewritten whole: the app's quit waits for what was asked of it.
#include "HeldWorkers.h"
#include "TempFolderTest.h"

#include "support/StoredFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using LatestFileWriterTest = TempFolderTest;

// However busy the workers were, what was asked before the quit is on disk once the quit is over, in a folder
// the writer made the user's alone.
TEST_F(LatestFileWriterTest, TheQuitWaitsForWhatWasAsked)
{
    std::unique_ptr<HeldWorkers> held;
    // Heard before the writer's own wait: the workers are free from the quit on.
    QObject listener;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &listener, [&held] { held->release(); });
    LatestFileWriter writer;
    held = std::make_unique<HeldWorkers>(LatestFileWriter::workers());
    const QString path = pathTo(u"state/Quorvel/kept.json"_s);
    writer.submit({path, QByteArray("{\"jobs\":[]}")});
    ASSERT_FALSE(QFile::exists(path));
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the quit was over before the file was written";
    EXPECT_EQ(file.readAll(), QByteArray("{\"jobs\":[]}"));
    EXPECT_EQ(QFile::permissions(QFileInfo(path).path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
} // namespace quorvel::test
