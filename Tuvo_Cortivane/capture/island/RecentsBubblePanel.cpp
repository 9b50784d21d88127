/*
 * Keeps one card and one hanging window alive and reuses them for each showing of the bubble. The
 * constructor builds the model over the store, then the window, then a QML component bound to the
 * model through its own context. show() loads the feedback and the caller's callbacks into that
 * state before it presents the card, and picks and hovers travel back from the model through the
 * stored callbacks. The store's change signal refreshes the rows whether or not the bubble is on
 * screen.
 */
#include "RecentsBubblePanel.h"

#include "RecentDictationsBubbleState.h"
#include "dictation/RecentDictationsStore.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace quorvel {

RecentsBubblePanel::RecentsBubblePanel(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // The model's callbacks look up m_onPick and m_onHoverChange when they fire, so show() can
    // swap the receivers without rebuilding the model. Both are empty until the first show(),
    // hence the checks.
    m_model = std::make_unique<RecentDictationsBubbleState>(RecentDictationsBubbleState::Setup{
        .now = m_setup.now,
        .shortcutText = m_setup.shortcutText,
        .onPick =
            [this](const DictationRecord &record) {
                if (m_onPick)
                    m_onPick(record);
            },
        .onHoverChange =
            [this](bool inside) {
                if (m_onHoverChange)
                    m_onHoverChange(inside);
            },
    });
    // The store may be null, which leaves the model without records; the engine is dereferenced
    // below and must be set.
    if (m_setup.store) {
        m_model->setRecords(m_setup.store->recent());
        connect(m_setup.store, &RecentDictationsStore::recentChanged, this,
                [this] { m_model->setRecords(m_setup.store->recent()); });
    }
    m_panel = std::make_unique<IslandHangingPanel>(
        IslandHangingPanel::Configuration{.identifier = QStringLiteral("recents-bubble"), .width = width, .keepsBelowMenuBar = false},
        *m_setup.engine, m_setup.screens);
    // The card's component, made in a context that hands it the model.
    m_context = std::make_unique<QQmlContext>(m_setup.engine->rootContext());
    m_context->setContextProperty(QStringLiteral("recentsBubbleModel"), m_model.get());
    m_card = std::make_unique<QQmlComponent>(m_setup.engine);
    // The root of this inline document is itself a Component, so create() yields a component the
    // window can instantiate, not a visible item. setSource() passes bubbleState as an initial
    // property, so the card has its model while it is being created.
    m_card->setData("import QtQuick\nimport TuvoCortivane.Capture\n"
                    "Component { Loader { Component.onCompleted: setSource(\"qrc:/TuvoCortivane/Dictation/RecentDictationsBubble.qml\", "
                    "{bubbleState: recentsBubbleModel}) } }\n",
                    QUrl(QStringLiteral("qrc:/recents-bubble/BubbleContent.qml")));
    m_cardComponent.reset(m_card->create(m_context.get()));
}

// Members are destroyed in reverse order of declaration, so the card's component and context are
// gone before the model they refer to.
RecentsBubblePanel::~RecentsBubblePanel() = default;

RecentsBubblePanel &RecentsBubblePanel::shared(QQmlEngine &engine)
{
    // The first call's engine stays in use; later calls return the same bubble whatever engine
    // they pass.
    static RecentsBubblePanel *const instance = new RecentsBubblePanel(Setup{
        .engine = &engine,
        .store = &RecentDictationsStore::shared(),
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .shortcutText =
            [] { return DesktopOffers::shortcutOrCommand(GlobalShortcutRegistry::shared(), GlobalShortcutName::startDictation); },
    });
    return *instance;
}

void RecentsBubblePanel::show(QuickActionsPanelController *island, IslandHangingPanel::AnchorProvider anchor,
                              std::optional<PickFeedback> feedback, std::function<void(const DictationRecord &)> onPick,
                              std::function<void(bool)> onHoverChange)
{
    m_model->setFeedback(std::move(feedback));
    m_onPick = std::move(onPick);
    m_onHoverChange = std::move(onHoverChange);
    // A fresh card: ages from now, no row lit.
    m_model->restart();
    m_panel->present(island, std::move(anchor), qobject_cast<QQmlComponent *>(m_cardComponent.get()));
}

void RecentsBubblePanel::hide()
{
    m_panel->dismiss();
}

void RecentsBubblePanel::updateFeedback(std::optional<PickFeedback> feedback)
{
    m_model->setFeedback(std::move(feedback));
}

} // namespace quorvel
