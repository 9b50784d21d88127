#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Where the welcome copy is shown; on the desktop it names the user's own two keys, or, where no key reaches
// the app, the two commands the user runs instead.
struct WelcomePlatform
{
    enum class Kind { mac, iPhone };

    Kind kind = Kind::mac;
    // Display labels of the dictation key and the quick-capture shortcut (desktop only), or their commands.
    QString dictationKey;
    QString noteShortcut;
    // The labels are commands to run, not keys to hold or press.
    bool commands = false;
    // Dictated words reach other programs here; where not, the note says where they go.
    bool typesIntoOtherPrograms = true;

    static WelcomePlatform mac(QString dictationKey, QString noteShortcut)
    {
        return WelcomePlatform{Kind::mac, std::move(dictationKey), std::move(noteShortcut), false};
    }
    // The desktop where keys do not reach the app: the commands that start a dictation and a quick note.
    static WelcomePlatform commandsOnly(QString dictationCommand, QString noteCommand)
    {
        return WelcomePlatform{Kind::mac, std::move(dictationCommand), std::move(noteCommand), true};
    }
    static WelcomePlatform iPhone() { return WelcomePlatform{Kind::iPhone, {}, {}, false}; }

    friend bool operator==(const WelcomePlatform &, const WelcomePlatform &) = default;
};

// The welcome note's content: the assistant's message, a Markdown summary, the first tasks and, on the
// phone, a spoken greeting.
struct WelcomeCopy
{
    struct TaskCopy
    {
        QString title;
        QString description;
        bool done = false;

        friend bool operator==(const TaskCopy &, const TaskCopy &) = default;
    };

    struct Audio
    {
        QString path;
        double duration = 0;

        friend bool operator==(const Audio &, const Audio &) = default;
    };

    QString message;
    QString summary;
    QList<TaskCopy> tasks;
    std::optional<Audio> audio;

    // Labels are inserted exactly as given. Pure.
    static WelcomeCopy make(const WelcomePlatform &platform);

    friend bool operator==(const WelcomeCopy &, const WelcomeCopy &) = default;
};

} // namespace quorvel
