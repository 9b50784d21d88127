#pragma once

#include "ChatDetailViewModel.h"

#include <QPointer>

#include <initializer_list>

namespace quorvel {

// Points a view's state at another model: the old model's connections to the state go, and the given change
// signals of the new one reach `notify`. False when the model is the one already held.
template <typename Model, typename State>
bool watchModel(QPointer<Model> &held, Model *model, State *state, std::initializer_list<void (Model::*)()> changes,
                void (State::*notify)())
{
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

// The same for the page model, which QML hands over as a plain object.
template <typename State>
bool watchPage(QPointer<ChatDetailViewModel> &held, QObject *page, State *state,
               std::initializer_list<void (ChatDetailViewModel::*)()> changes, void (State::*notify)())
{
    return watchModel(held, qobject_cast<ChatDetailViewModel *>(page), state, changes, notify);
}

} // namespace quorvel
