#pragma once

#include "notes/ArtifactKind.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The sheet a note page presents; its identity is the case name.
enum class ChatDetailActionSheet { editSummary, translateOther, shareCollaborator, shareLink };

QString toString(ChatDetailActionSheet sheet);
std::optional<ChatDetailActionSheet> parseChatDetailActionSheet(QStringView text);

// A transient message over the page. A new id shows the same text again.
struct ChatDetailPageToast
{
    QUuid id;
    QString text;

    friend bool operator==(const ChatDetailPageToast &, const ChatDetailPageToast &) = default;
};

// The question asked before regenerating or removing an extra.
struct ChatDetailExtraConfirmation
{
    enum class Action { regenerate, remove };

    Action action = Action::regenerate;
    ArtifactKind kind = ArtifactKind::linkedIn;

    static ChatDetailExtraConfirmation regenerate(ArtifactKind kind) { return {Action::regenerate, kind}; }
    static ChatDetailExtraConfirmation remove(ArtifactKind kind) { return {Action::remove, kind}; }

    friend bool operator==(const ChatDetailExtraConfirmation &, const ChatDetailExtraConfirmation &) = default;
};

} // namespace quorvel
