#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// The paragraphs of a page's text as list rows (role "paragraphText"). A long text not cut before shows
// the paragraphs of its beginning at once, so its first showing lays out what is on screen; the whole
// text is cut on the thread pool and takes their place once the beginning has been drawn.
class NotePageParagraphModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool reflow READ reflow WRITE setReflow NOTIFY reflowChanged)
    // False while the paragraphs after the beginning are still being cut or held.
    Q_PROPERTY(bool complete READ isComplete NOTIFY completeChanged)
    // While true, the rest waits (the beginning is not drawn yet); it follows when this turns false.
    Q_PROPERTY(bool holdRest READ holdRest WRITE setHoldRest NOTIFY holdRestChanged)

public:
    enum Role { paragraphTextRole = Qt::UserRole + 1 };
    // More than a large screen holds at the page's type size.
    static constexpr qsizetype headCharacters = 16000;

    explicit NotePageParagraphModel(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool reflow() const { return m_reflow; }
    void setReflow(bool reflow);
    bool isComplete() const { return m_complete; }
    bool holdRest() const { return m_holdRest; }
    void setHoldRest(bool hold);
    const QStringList &paragraphs() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void textChanged();
    void reflowChanged();
    void completeChanged();
    void holdRestChanged();

private:
    void rebuild();
    void setRows(QStringList rows);
    void finish(quint64 generation, const QStringList &whole);
    void setComplete(bool complete);

    QString m_text;
    bool m_reflow = false;
    bool m_building = false;
    bool m_complete = true;
    bool m_holdRest = false;
    QStringList m_rows;
    // The whole cut, come back while the rest was held.
    std::optional<QStringList> m_pendingRest;
    // Raised by every new text: a cut for an earlier one is dropped.
    quint64 m_generation = 0;
};

} // namespace quorvel
