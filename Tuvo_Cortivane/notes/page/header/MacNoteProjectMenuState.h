#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

class ChatDetailViewModel;
class FolderPickerMenu;
class ThemeStore;

// The header chip that names the note's project and folder. Its menu asks the page for the project
// picker and moves the note between the folders of its project ("Move to Folder", over FolderPickerMenu).
class MacNoteProjectMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool canModify READ canModify WRITE setCanModify NOTIFY contentChanged)
    Q_PROPERTY(bool isResolvingProject READ isResolvingProject NOTIFY contentChanged)
    Q_PROPERTY(bool filed READ filed NOTIFY contentChanged)
    // The project's emoji, when it really is one; else the icon is `iconSymbol`.
    Q_PROPERTY(QString iconEmoji READ iconEmoji NOTIFY contentChanged)
    Q_PROPERTY(QString iconSymbol READ iconSymbol NOTIFY contentChanged)
    // The project's name; empty when the note is shown as not filed or still resolving.
    Q_PROPERTY(QString projectName READ projectName NOTIFY contentChanged)
    Q_PROPERTY(QString folderName READ folderName NOTIFY contentChanged)
    // "Project" or "Add to project" when there is no project name.
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY contentChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY contentChanged)
    Q_PROPERTY(QString changeProjectTitle READ changeProjectTitle NOTIFY contentChanged)
    Q_PROPERTY(bool showsFolderMenu READ showsFolderMenu NOTIFY contentChanged)
    Q_PROPERTY(QObject *folderPicker READ folderPickerObject CONSTANT)
    Q_MOC_INCLUDE("folders/FolderPickerMenu.h")

public:
    explicit MacNoteProjectMenuState(QObject *parent = nullptr);
    // Tests give their own folder store.
    explicit MacNoteProjectMenuState(ThemeStore &themes, QObject *parent = nullptr);
    ~MacNoteProjectMenuState() override;

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    bool canModify() const { return m_canModify; }
    void setCanModify(bool canModify);

    bool isResolvingProject() const;
    bool filed() const;
    QString iconEmoji() const;
    QString iconSymbol() const;
    QString projectName() const;
    QString folderName() const;
    QString placeholderTitle() const;
    QString helpText() const;
    QString changeProjectTitle() const;
    bool showsFolderMenu() const;
    FolderPickerMenu &folderPicker() const { return *m_folders; }
    QObject *folderPickerObject() const;

    // The first item: the page opens its project picker.
    Q_INVOKABLE void changeProject();
    // A folder of the note's project, or "" for none; the move runs on its own.
    Q_INVOKABLE void moveToFolder(const QString &folderId);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();
    void changeProjectRequested();

private:
    void refresh();

    ThemeStore &m_themes;
    QPointer<ChatDetailViewModel> m_page;
    bool m_canModify = true;
    FolderPickerMenu *m_folders;
};

} // namespace quorvel
