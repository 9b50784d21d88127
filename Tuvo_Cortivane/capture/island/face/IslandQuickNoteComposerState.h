#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;

// The island's quick-note composer: the typed text, the save with its short "just saved" period, the
// failed save's message, and the island's key focus taken on opening and given back on closing. A save
// in flight belongs to this state: the note is still stored when the state goes first, but its result
// writes nothing then. Only the text's length reaches the log.
class IslandQuickNoteComposerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the capture island")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool justSaved READ justSaved NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY changed)
    Q_PROPERTY(bool hasSaveError READ hasSaveError NOTIFY changed)
    Q_PROPERTY(bool fieldFocused READ fieldFocused WRITE setFieldFocused NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(QString placeholderText READ placeholderText CONSTANT)
    Q_PROPERTY(int composerWidth READ composerWidth CONSTANT)

public:
    static inline const QString placeholder = QStringLiteral("Quick note…");
    // Ctrl for the Command key of the original wording.
    static inline const QString keysHint = QStringLiteral("Ctrl+↩ to save · ⎋ to cancel");
    static inline const QString genericFailure = QStringLiteral("Couldn't save note.");
    static constexpr std::chrono::milliseconds justSavedPeriod{1200};
    static constexpr int titleLength = 80;
    static constexpr int width = 396;

    struct Setup
    {
        Clock *clock = nullptr;
        // Stores the note; throws what the note service throws.
        std::function<QCoro::Task<>(QString title, QString text)> createNote;
        std::function<void(bool)> setIslandKeyFocus;
    };

    explicit IslandQuickNoteComposerState(Setup setup, QObject *parent = nullptr);
    ~IslandQuickNoteComposerState() override;

    bool isOpen() const { return m_isOpen; }
    const QString &noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    bool isSaving() const { return m_isSaving; }
    bool justSaved() const { return m_justSaved; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    QString saveErrorText() const { return m_saveError.value_or(QString()); }
    bool hasSaveError() const { return m_saveError.has_value(); }
    bool fieldFocused() const { return m_fieldFocused; }
    void setFieldFocused(bool focused);
    bool canSave() const;
    bool showsPlaceholder() const { return m_noteText.isEmpty(); }
    QString footerText() const { return m_saveError.value_or(keysHint); }
    static QString placeholderText() { return placeholder; }
    static int composerWidth() { return width; }

    // The note control: opens (the island takes the keys; the field takes the caret one turn later) or
    // closes keeping the text.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Cancel and Escape: closes and forgets the text and the message.
    Q_INVOKABLE void cancel();
    // Save and Ctrl+Return: nothing while the trimmed text is empty or a save runs.
    Q_INVOKABLE void save();

    // The title stored for a trimmed text: its first non-empty line, cut to 80 user-perceived characters.
    static QString titleFor(const QString &trimmedText);
    // The footer's message for a failed save.
    static QString messageFor(std::exception_ptr error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> saveRoad(QString title, QString text);
    void giveKeysBack();

    Setup m_setup;
    bool m_isOpen = false;
    QString m_noteText;
    bool m_isSaving = false;
    bool m_justSaved = false;
    std::optional<QString> m_saveError;
    bool m_fieldFocused = false;
};

} // namespace quorvel
