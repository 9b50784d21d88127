#include "accessibility/AccessibilityTrust.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

// A private X server; `-displayfd` tells its display number once it accepts clients.
class PrivateXServer
{
public:
    explicit PrivateXServer(const QStringList &extraArguments)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(xvfb, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("320x240x24")}
                                  + extraArguments);
        while (m_process.waitForReadyRead(10000)) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.endsWith('\n')) {
                m_display = ':' + m_output.trimmed();
                return;
            }
        }
    }
    ~PrivateXServer()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    const QByteArray &display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_display;
};

TEST(XTestAccessibilityTrust, trustedOnlyWhereTheDisplayOffersXTest)
{
    PrivateXServer withXTest({});
    if (withXTest.display().isEmpty())
        GTEST_SKIP() << "no X server could start here (Xvfb)";
    EXPECT_TRUE(XTestAccessibilityTrust(withXTest.display()).isProcessTrusted());

    PrivateXServer withoutXTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_FALSE(withoutXTest.display().isEmpty());
    EXPECT_FALSE(XTestAccessibilityTrust(withoutXTest.display()).isProcessTrusted());

    // A display nobody serves cannot take keys either.
    EXPECT_FALSE(XTestAccessibilityTrust(QByteArrayLiteral(":979")).isProcessTrusted());
}

} // namespace
