// The app's floating panels as a Wayland session on weston shows them, for the lock screen's test; one "name value"
// line per fact. "xwayland" (QT_QPA_PLATFORM=xcb on weston's XWayland): the capture island and a card with the
// user's words shown as the dictation card is (over full-screen windows), orange; it prints "island x y w h" (the
// island's drawn surface on the screen), "card x y w h", and "press <n>" and "release <n>" at each press and release
// the island gets from the window system. "native"
// (QT_QPA_PLATFORM=wayland): the same card, magenta, printing "card shown". Both run until standard input closes.
#include "ChildIsland.h"
#include "EventWait.h"

#include "shell/FloatingPanel.h"

#include <QtCore/QSocketNotifier>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/QmlModulePlugins.h"

namespace {

using quorvel::test::waitUntil;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QByteArray text(const QRect &rect)
{
    return QByteArray::number(rect.x()) + ' ' + QByteArray::number(rect.y()) + ' ' + QByteArray::number(rect.width()) + ' '
        + QByteArray::number(rect.height());
}

// A card holding what the user said, in a colour the screen shows nowhere else.
class WordsCard final : public QRasterWindow
{
public:
    explicit WordsCard(QColor colour)
        : m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), m_colour);
        painter.drawText(QRect(QPoint(), size()), Qt::AlignCenter, QStringLiteral("Reply to Petra that Thursday works"));
    }

private:
    QColor m_colour;
};

// Prints each press and release the window system gives the window. The island holds a press back until it knows a
// click from a drag and then gives its scene that press again itself: that one is no click of the user's.
class PressReport final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!event->spontaneous())
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            say("press " + QByteArray::number(++m_presses));
        else if (event->type() == QEvent::MouseButtonRelease)
            say("release " + QByteArray::number(++m_releases));
        return false;
    }

private:
    int m_presses = 0;
    int m_releases = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool native = QCoreApplication::arguments().value(1) == QLatin1String("native");
    WordsCard card(native ? QColor(0xff, 0x00, 0xff) : QColor(0xff, 0x80, 0x00));
    card.resize(320, 140);
    std::unique_ptr<quorvel::test::ChildIsland> island;
    PressReport presses;
    if (!native) {
        if (!app.nativeInterface<QNativeInterface::QX11Application>()) {
            say("setup no X11 connection");
            return 2;
        }
        island = std::make_unique<quorvel::test::ChildIsland>();
        QQuickWindow *window = island->show();
        if (!window || !waitUntil([&] { return island->controller.isDisplayed(); }, 30000)) {
            say("setup the island did not show");
            return 3;
        }
        window->installEventFilter(&presses);
        say("island " + text(island->controller.surfaceFrame().toAlignedRect().translated(quorvel::test::serverPosition(*window))));
    }
    quorvel::FloatingPanel::show(&card, QPoint(80, 560), quorvel::FloatingPanel::Layer::overFullScreen);
    if (!waitUntil([&] { return card.isExposed(); }, 30000)) {
        say("setup the card did not show");
        return 4;
    }
    say(native ? QByteArray("card shown") : "card " + text(QRect(quorvel::test::serverPosition(card), card.size())));

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line))
            QCoreApplication::quit();
    });
    return app.exec();
}
