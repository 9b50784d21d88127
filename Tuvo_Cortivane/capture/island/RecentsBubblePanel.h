#pragma once

#include "IslandHangingPanel.h"
#include "PickFeedback.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlContext;
class QQmlEngine;

namespace quorvel {

class QuickActionsPanelController;
class RecentDictationsBubbleState;
class RecentDictationsStore;
struct DictationRecord;

// The one recent-dictations bubble of the run: a 380 px card hanging under the island over the store's
// latest dictations, the picked row's feedback and the island's pick and hover callbacks.
class RecentsBubblePanel : public QObject
{
    Q_OBJECT

public:
    static constexpr double width = 380;

    struct Setup
    {
        QQmlEngine *engine = nullptr;
        RecentDictationsStore *store = nullptr;
        std::function<QDateTime()> now;
        std::function<QString()> shortcutText;
        std::function<QList<IslandGeometry::IslandScreen>()> screens;
    };

    explicit RecentsBubblePanel(Setup setup, QObject *parent = nullptr);
    ~RecentsBubblePanel() override;

    // Made on first use over the application's engine.
    static RecentsBubblePanel &shared(QQmlEngine &engine);

    void show(QuickActionsPanelController *island, IslandHangingPanel::AnchorProvider anchor,
              std::optional<PickFeedback> feedback, std::function<void(const DictationRecord &)> onPick,
              std::function<void(bool)> onHoverChange);
    void hide();
    void updateFeedback(std::optional<PickFeedback> feedback);
    void reposition() { m_panel->reanchor(); }

    IslandHangingPanel &panel() const { return *m_panel; }
    RecentDictationsBubbleState &model() const { return *m_model; }

private:
    Setup m_setup;
    std::function<void(const DictationRecord &)> m_onPick;
    std::function<void(bool)> m_onHoverChange;
    std::unique_ptr<RecentDictationsBubbleState> m_model;
    std::unique_ptr<IslandHangingPanel> m_panel;
    std::unique_ptr<QQmlContext> m_context;
    std::unique_ptr<QQmlComponent> m_card;
    std::unique_ptr<QObject> m_cardComponent;
};

} // namespace quorvel
