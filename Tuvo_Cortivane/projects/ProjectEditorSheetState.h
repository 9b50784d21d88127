#pragma once

#include "ProjectEditorMode.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ProjectsViewModel;
struct ProjectMetaSuggestion;

// The project editor sheet: a new project or one project's name, emoji, colour, description, up to six
// keywords and visibility. Each presentation starts again with `begin`; answers of an earlier presentation
// are dropped. An edit presentation reads the project's row as it opens and shows it in every field the
// user has not touched yet; a save writes only the fields the user changed from the row read (keywords as
// the ones added and removed), so what another device changed meanwhile stays. Saves go through the
// project list model, which reports its own failures.
// The body scrolls under the save error and the buttons, which stay at the sheet's foot; `clampEmoji` cuts by
// grapheme; the emoji proposal is dropped once the user picked one; `ProjectDialogs::prepareEditor` starts each
// presentation.
class ProjectEditorSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool creates READ creates NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY modeChanged)
    Q_PROPERTY(int sheetHeight READ sheetHeight NOTIFY modeChanged)
    Q_PROPERTY(QStringList colorPalette READ colorPalette CONSTANT)
    // The in-app emoji grid's choices (this system has no character palette to open).
    Q_PROPERTY(QStringList pickerEmojis READ pickerEmojis CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY fieldsChanged)
    Q_PROPERTY(QString selectedColor READ selectedColor WRITE setSelectedColor NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList keywords READ keywords NOTIFY fieldsChanged)
    Q_PROPERTY(QString keywordInput READ keywordInput WRITE setKeywordInput NOTIFY fieldsChanged)
    Q_PROPERTY(QString keywordCounter READ keywordCounter NOTIFY fieldsChanged)
    Q_PROPERTY(bool keywordsFull READ keywordsFull NOTIFY fieldsChanged)
    Q_PROPERTY(bool canAddKeyword READ canAddKeyword NOTIFY fieldsChanged)
    Q_PROPERTY(bool isHidden READ isHidden WRITE setHidden NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY busyChanged)
    Q_PROPERTY(bool isGeneratingEmoji READ isGeneratingEmoji NOTIFY busyChanged)
    Q_PROPERTY(bool isSuggesting READ isSuggesting NOTIFY busyChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY messagesChanged)
    Q_PROPERTY(QString suggestionMessage READ suggestionMessage NOTIFY messagesChanged)

public:
    static constexpr int maxKeywords = 6;
    static inline const QString placeholderEmoji = QStringLiteral("📁");
    using GenerateEmoji = std::function<QCoro::Task<QString>(QString title)>;

    // Empty, trimmed to its first grapheme, or unchanged when it is already at most one character.
    static QString clampEmoji(const QString &value);
    // The keyword list after adding `input` (trimmed, lower-cased; no duplicates, at most six); none when
    // nothing is added.
    static std::optional<QStringList> withKeyword(const QStringList &keywords, const QString &input);
    // Suggested keywords appended after the existing ones, new ones only, up to six in all.
    static QStringList mergedKeywords(QStringList keywords, const QStringList &suggested);

    explicit ProjectEditorSheetState(QObject *parent = nullptr);

    // A new presentation: the fields from the edited project or empty; the name field takes the focus
    // 0.2 s after a create presentation (`focusNameRequested`). No emoji function: the AI service's. Without
    // a project list nothing saves.
    void begin(ProjectsViewModel *projects, ProjectEditorMode mode, GenerateEmoji generateEmoji = nullptr);

    bool creates() const { return m_mode.creates(); }
    QString title() const;
    QString saveLabel() const;
    int sheetHeight() const { return creates() ? 560 : 640; }
    static QStringList colorPalette();
    static QStringList pickerEmojis();

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &emoji() const { return m_emoji; }
    // Every write passes clampEmoji.
    void setEmoji(const QString &emoji);
    const QString &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QString &color);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    const QStringList &keywords() const { return m_keywords; }
    const QString &keywordInput() const { return m_keywordInput; }
    void setKeywordInput(const QString &input);
    QString keywordCounter() const { return QStringLiteral("%1/%2").arg(m_keywords.size()).arg(maxKeywords); }
    bool keywordsFull() const { return m_keywords.size() >= maxKeywords; }
    // The raw text: a field of spaces enables the button, and adding then does nothing.
    bool canAddKeyword() const { return !m_keywordInput.isEmpty() && !keywordsFull(); }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden);
    bool canSave() const { return !m_name.trimmed().isEmpty(); }
    bool isSaving() const { return m_isSaving; }
    bool isGeneratingEmoji() const { return m_isGeneratingEmoji; }
    bool isSuggesting() const { return m_isSuggesting; }
    QString saveError() const { return m_saveError.value_or(QString()); }
    QString suggestionMessage() const { return m_suggestionMessage.value_or(QString()); }

    // Return in the name field, or the focus leaving it (create mode only; each title once).
    Q_INVOKABLE void suggestEmojiFromTitle();
    QCoro::Task<> suggestingEmoji();
    Q_INVOKABLE void addKeyword();
    Q_INVOKABLE void removeKeyword(const QString &keyword);
    Q_INVOKABLE void suggestFromEntries();
    QCoro::Task<> suggesting();
    Q_INVOKABLE void save();
    QCoro::Task<> saving();

Q_SIGNALS:
    void modeChanged();
    void fieldsChanged();
    void busyChanged();
    void messagesChanged();
    void focusNameRequested();
    // After a successful save, with the saved project's id; the sheet then closes.
    void saved(const QString &projectId);
    void dismissRequested();

private:
    void setBusy(bool &flag, bool value);
    void setSaveError(std::optional<QString> message);
    void setSuggestionMessage(std::optional<QString> message);
    void applySuggestion(const ProjectMetaSuggestion &suggestion);
    QCoro::Task<> readingRow();
    // The fields as the sheet holds them now, over the edited project.
    Project editedCopy() const;

    QPointer<ProjectsViewModel> m_projects;
    GenerateEmoji m_generateEmoji;
    ProjectEditorMode m_mode;
    // The row the fields started from: the project handed in, then the row as read when the sheet opened.
    std::optional<Project> m_openedAs;
    // Rises with every presentation: a late answer of an earlier one changes nothing.
    quint64 m_presentation = 0;

    QString m_name;
    QString m_emoji = placeholderEmoji;
    QString m_selectedColor;
    QString m_description;
    QStringList m_keywords;
    QString m_keywordInput;
    bool m_isHidden = false;
    bool m_isSaving = false;
    bool m_isGeneratingEmoji = false;
    bool m_isSuggesting = false;
    std::optional<QString> m_saveError;
    std::optional<QString> m_suggestionMessage;
    QString m_lastSuggestedFromTitle;
};

} // namespace quorvel
