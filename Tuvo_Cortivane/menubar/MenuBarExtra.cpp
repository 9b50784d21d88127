#include "MenuBarExtra.h"
#include "TrayHostAnswer.h"

#include "DesktopWorkArea.h"
#include "FloatingPanel.h"
#include "MenuBarWindowState.h"

#include "support/Logger.h"

#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QSystemTrayIcon>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QPixmap glyphPixmap(char16_t glyph, const QColor &color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(u"Material Icons"_s);
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(glyph)));
    return pixmap;
}

QPixmap logoPixmap()
{
    // No logo image ships with the app: a brand-coloured mark, so the tray never shows an empty icon.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe5, 0x11, 0x95));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    QFont font;
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, u"T"_s);
    return pixmap;
}

} // namespace

MenuBarExtra::MenuBarExtra(QQmlApplicationEngine &engine, MenuBarWindowState &view, TrayHostAnswer &host, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_view(view)
    , m_host(host)
{
    m_label = MenuBarLabel::from({});
    connect(&m_view, &MenuBarWindowState::dismissRequested, this, &MenuBarExtra::closePopup);
    // Qt looks at the desktop's tray as soon as an icon is made, waiting on a watcher that has hung: the icon is made
    // once the watcher answered.
    if (m_host.state() == TrayHostAnswer::State::answered)
        makeTrayIcon();
    else if (m_host.state() == TrayHostAnswer::State::asking)
        connect(&m_host, &TrayHostAnswer::known, this, [this] {
            if (m_host.state() == TrayHostAnswer::State::answered)
                makeTrayIcon();
        });
}

MenuBarExtra::~MenuBarExtra()
{
    delete m_popup;
}

void MenuBarExtra::makeTrayIcon()
{
    if (m_tray)
        return;
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setIcon(iconFor(m_label.icon));
    m_tray->setToolTip(m_label.tooltip);
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The icon has no menu of its own, so a right click (Context) opens the window as a left click does.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick
            || reason == QSystemTrayIcon::Context)
            togglePopup(QCursor::pos());
    });
    m_tray->show();
}

void MenuBarExtra::setLabel(const MenuBarLabel &label)
{
    if (label == m_label)
        return;
    if (m_tray && label.icon != m_label.icon)
        m_tray->setIcon(iconFor(label.icon));
    if (m_tray && label.tooltip != m_label.tooltip)
        m_tray->setToolTip(label.tooltip);
    m_label = label;
}

QIcon MenuBarExtra::iconFor(MenuBarLabel::Icon icon)
{
    switch (icon) {
    case MenuBarLabel::Icon::recording: return QIcon(glyphPixmap(0xE029, QColor(0xff, 0x3b, 0x30))); // mic
    case MenuBarLabel::Icon::focusRunning: return QIcon(glyphPixmap(0xE425, QColor(0x6e, 0x6e, 0x73))); // timer
    case MenuBarLabel::Icon::focusPaused: return QIcon(glyphPixmap(0xE034, QColor(0x6e, 0x6e, 0x73))); // pause
    case MenuBarLabel::Icon::logo: return QIcon(logoPixmap());
    }
    return QIcon(logoPixmap());
}

QQuickWindow *MenuBarExtra::ensurePopup()
{
    if (m_popup)
        return m_popup;
    QQmlComponent component(&m_engine, QUrl(u"qrc:/TuvoCortivane/MenuBar/MenuBarWindow.qml"_s));
    QObject *made = component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(&m_view)}});
    m_popup = qobject_cast<QQuickWindow *>(made);
    if (!m_popup) {
        delete made;
        Logger(u"MenuBarExtra"_s).error(u"❌", u"The menu-bar window could not be loaded: "_s + component.errorString());
        return nullptr;
    }
    QJSEngine::setObjectOwnership(m_popup, QJSEngine::CppOwnership);
    // Its height follows its content, which grows after it was placed (the rows it loads as it appears): placed
    // again from the same pointer, a window above a bottom panel keeps its bottom edge and none runs over it.
    connect(m_popup, &QWindow::heightChanged, this, [this](int height) {
        if (m_popup && m_popup->isVisible() && !m_placedIn.isEmpty())
            m_popup->setPosition(popupPosition(m_placedFrom, QSize(m_popup->width(), std::max(1, height)), m_placedIn));
    });
    // Focus moving elsewhere closes it, as a window dropped from a panel does.
    connect(m_popup, &QWindow::activeChanged, this, [this] {
        if (m_popup && !m_popup->isActive() && m_popup->isVisible())
            closePopup();
    });
    return m_popup;
}

bool MenuBarExtra::isPopupOpen() const
{
    return m_popup && m_popup->isVisible();
}

void MenuBarExtra::togglePopup(QPoint pointer)
{
    if (isPopupOpen())
        closePopup();
    else
        showPopup(pointer);
}

void MenuBarExtra::showPopup(QPoint pointer)
{
    QQuickWindow *window = ensurePopup();
    if (!window)
        return;
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? DesktopWorkArea::of(*screen) : QRect(0, 0, 1920, 1080);
    const QSize size(MenuBarWindowState::width, std::max(1, window->height()));
    m_placedFrom = pointer;
    m_placedIn = available;
    FloatingPanel::putBeforeMapping(window, popupPosition(pointer, size, available));
    window->show();
    window->raise();
    window->requestActivate();
    m_view.appeared();
    Q_EMIT popupShown();
}

void MenuBarExtra::closePopup()
{
    if (m_popup)
        m_popup->close();
}

QPoint MenuBarExtra::popupPosition(QPoint pointer, QSize size, QRect available)
{
    int x = pointer.x() - size.width() / 2;
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const bool upperHalf = pointer.y() < available.center().y();
    int y = upperHalf ? pointer.y() + popupGap : pointer.y() - popupGap - size.height();
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace quorvel
