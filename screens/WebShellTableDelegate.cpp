#include "WebShellTableDelegate.h"

#include "Description.h"
#include "Logging.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

const QString& adviceLink()
{
    static const QString link = QString::fromLatin1(Description::kAdviceLink);
    return link;
}

constexpr int kLeftVCenter = Qt::AlignLeft | Qt::AlignVCenter; // 129
constexpr int kCenter = Qt::AlignHCenter | Qt::AlignVCenter;   // 132
const QColor kActionColour(0x15, 0x6B, 0xBD);                  // #156BBD
const QColor kSelectedBackground(0xDC, 0xE8, 0xF5);
// Free pixels between a path that fills its column and the advice column.
constexpr int kPathGap = 8;

// Base of the operation column's areas: the 90-pixel pair of links sits as if centring a
// 100-pixel box (integer division truncating toward zero, as C++ does).
int actionBase(const QRect& cell)
{
    return cell.left() + (cell.right() - cell.left() - 99) / 2;
}

// The text whole when it fits room pixels, else cut to end in "...".
QString fitted(const QFontMetrics& metrics, const QString& text, int room)
{
    return metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
}

} // namespace

WebShellTableDelegate::WebShellTableDelegate(QObject* parent) : QItemDelegate(parent) {}

QString WebShellTableDelegate::elidedPath(const QString& path)
{
    if (path.size() > kElideAfter)
        return path.left(kElideKeep) + "...";
    return path;
}

QRect WebShellTableDelegate::viewArea(const QRect& cell)
{
    const int b = actionBase(cell);
    return QRect(QPoint(b, cell.top()), QPoint(b + kActionWidth - 1, cell.bottom()));
}

QRect WebShellTableDelegate::deleteArea(const QRect& cell)
{
    const int b = actionBase(cell) + kActionWidth;
    return QRect(QPoint(b, cell.top()), QPoint(b + kActionWidth - 1, cell.bottom()));
}

QRect WebShellTableDelegate::whiteArea(const QRect& cell)
{
    const int b = actionBase(cell) + 2 * kActionWidth;
    return QRect(QPoint(b, cell.top()), QPoint(b + kActionWidth - 1, cell.bottom()));
}

QString WebShellTableDelegate::adviceText(const QString& description)
{
    QString text = description;
    text.remove(adviceLink(), Qt::CaseSensitive);
    return text;
}

namespace {

struct AdviceLayout
{
    QString text; // the advice as drawn, cut when it and the link do not fit the cell
    QString link; // the address as drawn, cut likewise
    QRect textArea;
    QRect linkArea;
};

AdviceLayout adviceLayout(const QRect& cell, const QString& description, const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString advice = WebShellTableDelegate::adviceText(description);
    const int adviceWidth = metrics.horizontalAdvance(advice);
    const int linkWidth = metrics.horizontalAdvance(adviceLink());
    // Like the path, the advice ends a few pixels before the next column.
    const int width = qMax(0, cell.width() - kPathGap);
    // Both whole when they fit; otherwise the advice keeps at least half the cell (its type name
    // is what the row is about; the tool tip holds the rest) and the link takes what is left.
    const int adviceRoom =
        adviceWidth + linkWidth <= width ? adviceWidth : qMax(width - linkWidth, width / 2);
    AdviceLayout layout;
    layout.text = fitted(metrics, advice, adviceRoom);
    const int textWidth = metrics.horizontalAdvance(layout.text);
    layout.link = fitted(metrics, adviceLink(), width - textWidth);
    layout.textArea = QRect(cell.left(), cell.top(), textWidth, cell.height());
    // The link follows the text; its area is where its letters are.
    layout.linkArea =
        QRect(cell.left() + textWidth, cell.top(), metrics.horizontalAdvance(layout.link), cell.height());
    return layout;
}

} // namespace

QRect WebShellTableDelegate::adviceTextArea(const QRect& cell, const QString& description, const QFont& font)
{
    return adviceLayout(cell, description, font).textArea;
}

QRect WebShellTableDelegate::adviceLinkArea(const QRect& cell, const QString& description, const QFont& font)
{
    return adviceLayout(cell, description, font).linkArea;
}

bool WebShellTableDelegate::isOnAction(const QStyleOptionViewItem& option, const QModelIndex& index,
                                       const QPoint& pos)
{
    if (index.column() == 2)
        return viewArea(option.rect).contains(pos) || whiteArea(option.rect).contains(pos) ||
               (deleteArea(option.rect).contains(pos) && index.data(Qt::UserRole).toBool());
    if (index.column() == 1) {
        const QString description = index.data(Qt::DisplayRole).toString();
        return description.contains(adviceLink(), Qt::CaseSensitive) &&
               adviceLinkArea(option.rect, description, option.font).contains(pos);
    }
    return false;
}

void WebShellTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const int column = index.column();
    if (column < 0 || column > 2) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect& cell = option.rect;
    painter->save();
    // The click areas are measured in the option's font: draw in it too.
    painter->setFont(option.font);
    // Long paths and advice texts stop at their cell instead of running over the next column.
    painter->setClipRect(cell, Qt::IntersectClip);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, kSelectedBackground);

    if (column == 0) {
        painter->setPen(Qt::black);
        // A path cut to its characters may still be wider than the column: it then ends in "..."
        // a few pixels before the advice column, so that the two texts never run together.
        const QString shown = elidedPath(index.data(Qt::DisplayRole).toString());
        painter->drawText(cell, kLeftVCenter | Qt::TextSingleLine,
                          fitted(QFontMetrics(painter->font()), shown, cell.width() - kPathGap));
    } else if (column == 1) {
        const QString description = index.data(Qt::DisplayRole).toString();
        if (description.contains(adviceLink(), Qt::CaseSensitive)) {
            const AdviceLayout layout = adviceLayout(cell, description, option.font);
            painter->setPen(Qt::black);
            painter->drawText(layout.textArea, kLeftVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                              layout.text);
            QFont underlined = option.font;
            underlined.setUnderline(true);
            painter->setFont(underlined);
            painter->setPen(option.palette.color(QPalette::Link));
            painter->drawText(layout.linkArea, kLeftVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                              layout.link);
            painter->setFont(option.font);
        } else {
            painter->setPen(Qt::black);
            // Likewise an advice longer than its column ends in "..." instead of a cut glyph.
            painter->drawText(cell, kLeftVCenter,
                              fitted(QFontMetrics(painter->font()), description, cell.width() - kPathGap));
        }
    } else {
        const bool deletable = index.data(Qt::UserRole).toBool();
        painter->setPen(kActionColour);
        painter->drawText(viewArea(cell), kCenter, tr("view"));
        painter->setPen(deletable ? kActionColour : QColor(Qt::darkGray));
        painter->drawText(deleteArea(cell), kCenter, tr("delete"));
        // Both kinds of row may be trusted: a suspicious file is as often the site's own code.
        painter->setPen(kActionColour);
        painter->drawText(whiteArea(cell), kCenter, tr("trust"));
    }
    painter->restore();
}

bool WebShellTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const int column = index.column();
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (column == 2) {
            if (viewArea(option.rect).contains(pos)) {
                qCDebug(lcScreens) << "view clicked";
                emit viewFile(index);
            } else if (deleteArea(option.rect).contains(pos)) {
                const bool deletable = index.data(Qt::UserRole).toBool();
                qCDebug(lcScreens) << "delete clicked" << deletable;
                if (deletable)
                    emit deleteFile(index);
            } else if (whiteArea(option.rect).contains(pos)) {
                qCDebug(lcScreens) << "white clicked";
                emit whiteFile(index);
            }
        } else if (column == 1 && mouse->button() == Qt::LeftButton) {
            if (isOnAction(option, index, pos))
                QDesktopServices::openUrl(QUrl(adviceLink()));
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && column == 0) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            qCDebug(lcScreens) << "mouse double clicked: ";
            emit cellDoubleClicked(index);
        }
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}
