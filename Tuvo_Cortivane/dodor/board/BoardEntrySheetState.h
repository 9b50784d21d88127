#pragma once

#include "ChatDetailViewState.h"
#include "ChatsViewModel.h"

#include "notes/JournalEntry.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace quorvel {

class SupabaseService;

// The note sheet of the board page: the full note page of one note under a close button, with a notes
// list of its own (no project, no folder) for the page to work in.
class BoardEntrySheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit BoardEntrySheetState(QObject *parent = nullptr);
    ~BoardEntrySheetState() override;

    void present(SupabaseService &gateway, JournalEntry entry);
    bool isReady() const { return m_entry.has_value(); }

    Q_INVOKABLE void preparePage(quorvel::ChatDetailViewState *page) const;
    // The close button: the presenter closes the sheet.
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

Q_SIGNALS:
    void readyChanged();
    void closeRequested();

private:
    std::optional<JournalEntry> m_entry;
    std::unique_ptr<ChatsViewModel> m_chats;
};

} // namespace quorvel
