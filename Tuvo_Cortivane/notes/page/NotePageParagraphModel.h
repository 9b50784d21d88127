#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

// The paragraphs of a page's text as list rows (role "paragraphText"). A long text not cut before shows
// the paragraphs of its beginning at once, so its first showing lays out what is on screen; the whole
// text is cut on the thread pool and takes their place once the beginning has been drawn.
// The beginning is what fills the view twice (`headLength` from `viewSize` and `pixelSize`, at most 16,000
// characters); the rest waits for `holdRest`. `bench/NotePageTextBench` times the first frame of a page with 3,000
// paragraphs, `bench/TranscriptTabSwitchBench` the first switch to the Transcript tab of an 80,000-character voice
// note and of a two-hour meeting (budget 16 ms in Release).
// Measured on 30 December at a load average of 16–36, the UI thread's time of the voice note's first switch
// was 10–14 ms on average in a run of five (worst 12–19 ms), the meeting's 13–17 ms (worst 15–22 ms), a switch
// back to Summary 8–10 ms.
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
    // The area that shows the text and its type size: a long text's beginning is what fills it twice.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)

public:
    enum Role { paragraphTextRole = Qt::UserRole + 1 };
    // More than a large screen holds at the page's type size: the beginning of a text whose view is unknown.
    static constexpr qsizetype headCharacters = 16000;
    // The characters of a text's beginning that fill a view of `size` twice at `pixelSize` (never fewer
    // than a short note's, never more than `headCharacters`).
    static qsizetype headLength(QSizeF size, qreal pixelSize);

    explicit NotePageParagraphModel(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool reflow() const { return m_reflow; }
    void setReflow(bool reflow);
    bool isComplete() const { return m_complete; }
    bool holdRest() const { return m_holdRest; }
    void setHoldRest(bool hold);
    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size);
    qreal pixelSize() const { return m_pixelSize; }
    void setPixelSize(qreal size);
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
    void viewSizeChanged();
    void pixelSizeChanged();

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
    QSizeF m_viewSize;
    qreal m_pixelSize = 0;
    QStringList m_rows;
    // The whole cut, come back while the rest was held.
    std::optional<QStringList> m_pendingRest;
    // Raised by every new text: a cut for an earlier one is dropped.
    quint64 m_generation = 0;
};

} // namespace quorvel
