#pragma once

#include <QItemDelegate>
#include <QRect>

class QFont;

// Paints the three columns of the results table and turns clicks on the painted actions into
// signals: "view", "delete" and "trust" (the whitelist area) in the operation column, the advice
// link in the advice column, and a double click on the path.
class WebShellTableDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit WebShellTableDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Paths longer than this many characters are shown cut.
    static constexpr int kElideAfter = 50;
    // A cut path keeps this many characters, followed by "...".
    static constexpr int kElideKeep = 55;
    // Width of each action area of the operation column.
    static constexpr int kActionWidth = 45;

    // The path as shown in column 0.
    static QString elidedPath(const QString& path);
    // The areas of the operation column for a cell rectangle (inclusive pixel ranges).
    static QRect viewArea(const QRect& cell);
    static QRect deleteArea(const QRect& cell);
    static QRect whiteArea(const QRect& cell);
    // The advice text without the link address, and the areas of text and link in column 1 as
    // drawn in the given font: the link follows the text, which is cut (ending in "...") where the
    // two would not fit the cell. The link area is where the link's letters are, within the cell.
    static QString adviceText(const QString& description);
    static QRect adviceTextArea(const QRect& cell, const QString& description, const QFont& font);
    static QRect adviceLinkArea(const QRect& cell, const QString& description, const QFont& font);

    // Whether a press at pos (viewport coordinates) would act: "view", an active "delete", "trust"
    // or the advice link. The view shows the pointing hand there.
    static bool isOnAction(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos);

signals:
    void viewFile(const QModelIndex& index);
    void deleteFile(const QModelIndex& index);
    void whiteFile(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
};
