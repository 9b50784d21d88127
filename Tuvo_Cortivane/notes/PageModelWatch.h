#pragma once

#include "ChatDetailViewModel.h"

#include <QPointer>

#include <initializer_list>

namespace quorvel {

// Points a note view's state at another page model: the old model's connections to the state go, and the
// given change signals of the new one reach `notify`. False when the page is the one already held.
template <typename State>
bool watchPage(QPointer<ChatDetailViewModel> &held, QObject *page, State *state,
               std::initializer_list<void (ChatDetailViewModel::*)()> changes, void (State::*notify)())
{
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (held == model)
        return false;
    if (held)
        held->disconnect(state);
    held = model;
    if (model) {
        for (auto change : changes)
            QObject::connect(model, change, state, notify);
    }
    return true;
}

} // namespace quorvel
