#pragma once

#include "notes/MacLinkedNote.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

class ChatDetailViewModel;
class NotificationCenter;

// The end of a note page's content: the note's tags as one "#" line, and the notes linked to it as
// titles that open them. The owner can remove a link; the page model does it and puts it back on failure.
class MacNoteFooterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString tagsLine READ tagsLine NOTIFY contentChanged)
    Q_PROPERTY(QVariantList links READ linksList NOTIFY contentChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(bool canRemoveLinks READ canRemoveLinks NOTIFY contentChanged)

public:
    explicit MacNoteFooterState(QObject *parent = nullptr);

    // Tests give a private centre; the app posts on the shared one.
    void setNotificationCenter(NotificationCenter *center) { m_notifications = center; }

    QObject *pageObject() const;
    void setPageObject(QObject *page);

    // Every tag with "#" in front, in stored order, two spaces apart.
    static QString tagsLine(const QStringList &tags);
    QString tagsLine() const;
    QList<MacLinkedNote> linked() const;
    QVariantList linksList() const;
    bool isEmpty() const;
    bool canRemoveLinks() const;

    // Asks the window to open the linked note at `index`.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void removeLink(int index);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    NotificationCenter *m_notifications = nullptr;
};

} // namespace quorvel
