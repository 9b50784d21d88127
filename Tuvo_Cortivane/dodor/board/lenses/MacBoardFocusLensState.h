#pragma once

#include "boards/ProjectBoard.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class BoardViewModel;

// The focus lens: one note of the open board in the middle and up to twelve most similar notes on an
// ellipse around it. The centre and its history live in the board model.
class MacBoardFocusLensState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant board READ boardValue WRITE setBoardValue NOTIFY changed)
    Q_PROPERTY(QObject *vm READ vmObject WRITE setVmObject NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(bool hasCentre READ hasCentre NOTIFY changed)
    Q_PROPERTY(QString centreTitle READ centreTitle NOTIFY changed)
    // Each: key (id and place, as one note can be linked twice), id, title, x, y, lineOpacity.
    Q_PROPERTY(QVariantList neighbours READ neighbours NOTIFY changed)
    Q_PROPERTY(double radiusX READ radiusX NOTIFY changed)
    Q_PROPERTY(double radiusY READ radiusY NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)

public:
    static constexpr int neighbourLimit = 12;

    explicit MacBoardFocusLensState(QObject *parent = nullptr);

    // Horizontal and vertical radius of the ellipse for a lens of that size.
    static QSizeF radii(double width, double height);

    QVariant boardValue() const { return QVariant::fromValue(m_board); }
    void setBoardValue(const QVariant &board);
    void setBoard(ProjectBoard board);
    QObject *vmObject() const;
    void setVmObject(QObject *vm);
    void setVm(BoardViewModel *vm);
    double width() const { return m_width; }
    void setWidth(double width);
    double height() const { return m_height; }
    void setHeight(double height);

    std::optional<BoardEntry> centreEntry() const;
    bool hasCentre() const { return centreEntry().has_value(); }
    QString centreTitle() const;
    QVariantList neighbours() const;
    double radiusX() const { return radii(m_width, m_height).width(); }
    double radiusY() const { return radii(m_width, m_height).height(); }
    bool showsBack() const;

    Q_INVOKABLE void focusNeighbour(const QString &entryId);
    Q_INVOKABLE void openCentre();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();

private:
    ProjectBoard m_board;
    QPointer<BoardViewModel> m_vm;
    QMetaObject::Connection m_vmConnection;
    double m_width = 0;
    double m_height = 0;
};

// One note of the focus lens: the centre draws larger and in the board's tint.
class FocusNodeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isCentre READ isCentre WRITE setCentre NOTIFY changed)
    Q_PROPERTY(double nodeWidth READ nodeWidth NOTIFY changed)
    Q_PROPERTY(double horizontalPadding READ horizontalPadding NOTIFY changed)
    Q_PROPERTY(double verticalPadding READ verticalPadding NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth NOTIFY changed)

public:
    explicit FocusNodeState(QObject *parent = nullptr);

    bool isCentre() const { return m_isCentre; }
    void setCentre(bool centre);
    double nodeWidth() const { return m_isCentre ? 164 : 132; }
    double horizontalPadding() const { return m_isCentre ? 14 : 10; }
    double verticalPadding() const { return m_isCentre ? 11 : 8; }
    double strokeWidth() const { return m_isCentre ? 1.2 : 0.5; }

Q_SIGNALS:
    void changed();

private:
    bool m_isCentre = false;
};

} // namespace quorvel
