#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/QJSValue>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The note page's share button: copy or share the selected tab's text, share the whole note as Markdown,
// copy the note as a prompt for a coding agent, and for the owner the link and invite sheets. Mail goes
// through the desktop portal's compose window, else a mailto: draft without an address.
class MacNoteShareMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QString tabNoun READ tabNoun WRITE setTabNoun NOTIFY contentChanged)
    // JavaScript functions from the page: the tab's text, and its copy (answers the confirmation; absent
    // when the tab has nothing to copy).
    Q_PROPERTY(QJSValue tabText READ tabTextScript WRITE setTabTextScript NOTIFY contentChanged)
    Q_PROPERTY(QJSValue copyTab READ copyTabScript WRITE setCopyTabScript NOTIFY contentChanged)
    // Each item: id and title, or divider: true between sections.
    Q_PROPERTY(QVariantList items READ items NOTIFY contentChanged)
    // The items' ids in order, "-" for a divider.
    Q_PROPERTY(QStringList itemIds READ itemIds NOTIFY contentChanged)

public:
    using TextAction = std::function<QString()>;

    explicit MacNoteShareMenuState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    const QString &tabNoun() const { return m_tabNoun; }
    void setTabNoun(const QString &noun);
    QJSValue tabTextScript() const { return m_tabTextScript; }
    void setTabTextScript(const QJSValue &function);
    QJSValue copyTabScript() const { return m_copyTabScript; }
    void setCopyTabScript(const QJSValue &function);
    void setTabText(TextAction action);
    void setCopyTab(TextAction action);

    const QVariantList &items() const;
    const QStringList &itemIds() const;

    // Runs the item: copies, asks for the share choices, or opens a sheet.
    Q_INVOKABLE void run(const QString &id);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();
    // A short confirmation for the page to show.
    void toast(const QString &message);
    // The share choices for this text (see NoteSharePicker); `fileName` for saving it.
    void shareRequested(const QString &text, const QString &fileName);

private:
    // Drops the items worked out for the old note or tab, then tells the bindings.
    void changed();

    QPointer<ChatDetailViewModel> m_page;
    QString m_tabNoun;
    QJSValue m_tabTextScript;
    QJSValue m_copyTabScript;
    TextAction m_tabText;
    TextAction m_copyTab;
    // Worked out on the first read after a change: every menu item asks for them, and whether the note can
    // be copied as a prompt reads its whole text.
    mutable std::optional<QVariantList> m_items;
    mutable std::optional<QStringList> m_itemIds;
};

} // namespace quorvel
