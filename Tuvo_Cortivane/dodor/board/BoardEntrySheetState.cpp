#include "BoardEntrySheetState.h"

#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"

#include "gateway/SupabaseService.h"

namespace quorvel {

BoardEntrySheetState::BoardEntrySheetState(QObject *parent)
    : QObject(parent)
{
}

BoardEntrySheetState::~BoardEntrySheetState() = default;

void BoardEntrySheetState::present(SupabaseService &gateway, JournalEntry entry)
{
    m_chats = std::make_unique<ChatsViewModel>(ChatsViewModel::Collaborators{gateway});
    m_entry = std::move(entry);
    Q_EMIT readyChanged();
}

void BoardEntrySheetState::preparePage(ChatDetailViewState *page) const
{
    if (!page || !m_entry)
        return;
    page->setChats(m_chats.get());
    page->init(*m_entry);
}

} // namespace quorvel
