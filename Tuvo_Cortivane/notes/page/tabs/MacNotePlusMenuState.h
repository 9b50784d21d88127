#pragma once

#include "notes/ArtifactKind.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <utility>

namespace quorvel {

class ChatDetailViewModel;

// The plus button beside a note page's tabs: typed text through the composer, the extras the note does not
// have yet, and a translation of the summary. It lists what the page model offers and calls its operations.
class MacNotePlusMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool canAddText READ canAddText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList extras READ extras NOTIFY contentChanged)
    Q_PROPERTY(bool translateEnabled READ translateEnabled NOTIFY contentChanged)
    Q_PROPERTY(QStringList translationLanguages READ translationLanguages CONSTANT)

public:
    explicit MacNotePlusMenuState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);

    // Title and symbol of an extra's item.
    static std::pair<QString, QString> extraLabel(ArtifactKind kind);
    // Shown and passed on as written, in English, whatever the user's language.
    static QStringList translationLanguages();

    bool canAddText() const;
    QVariantList extras() const;
    // Off only while this note's summary is being translated.
    bool translateEnabled() const;

    Q_INVOKABLE void addText();
    Q_INVOKABLE void generateExtra(const QString &kind);
    Q_INVOKABLE void translate(const QString &language);
    // "Other…": the page presents the sheet that asks for a language.
    Q_INVOKABLE void translateOther();

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
};

} // namespace quorvel
