/*
 * Sets up the results table over a WebShellTableModel and WebShellTableDelegate that it creates
 * and destroys itself, and re-emits the delegate's action signals as its own. Besides clicks on
 * the links, Return or Enter on the current row asks to view its file and Delete asks to delete
 * it. Mouse moves switch to a pointing hand over whatever the delegate would act on, and while the
 * view has focus a frame is painted around the whole current row, repainted whenever the current
 * row or the focus changes.
 */
#include "WebShellTableView.h"

#include "Logging.h"
#include "WebShellTableDelegate.h"
#include "WebShellTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kFocusFrame(0x15, 0x6B, 0xBD); // the colour of the row's links

} // namespace

WebShellTableView::WebShellTableView(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // for the pointing hand over the links

    // Model and delegate have no Qt parent; the view owns and releases them.
    m_model = new WebShellTableModel;
    // Labels go in before setModel, since the model's column count is the number of labels.
    m_model->setHeaderLabels({tr("project"), tr("advice"), tr("operation")});
    setModel(m_model);
    // A click on a header sorts by its column, a second one reverses; until then the engine's
    // order (confirmed rows first) stands.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // With the indicator at -1 no header shows an arrow, and a sort for column -1 leaves the
    // model's rows in their given order.
    setSortingEnabled(true);
    setColumnWidth(0, 350);
    setColumnWidth(1, 240);
    setColumnWidth(2, 100);
    m_delegate = new WebShellTableDelegate;
    setItemDelegate(m_delegate);

    connect(m_delegate, &WebShellTableDelegate::viewFile, this, &WebShellTableView::viewFile);
    connect(m_delegate, &WebShellTableDelegate::deleteFile, this, &WebShellTableView::deleteFile);
    connect(m_delegate, &WebShellTableDelegate::whiteFile, this, &WebShellTableView::whiteFile);
    connect(m_delegate, &WebShellTableDelegate::cellDoubleClicked, this,
            &WebShellTableView::cellDoubleClicked);
    connect(m_model, &WebShellTableModel::itemCheckStateChanged, this,
            &WebShellTableView::itemCheckStateChanged);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &WebShellTableView::currentRowChanged);
}

WebShellTableView::~WebShellTableView()
{
    // The view lets go of delegate and model before they are deleted, so it never keeps a pointer
    // to a freed object.
    setItemDelegate(nullptr);
    delete m_delegate;
    setModel(nullptr);
    delete m_model;
}

void WebShellTableView::setList(const TWebShellList& list)
{
    // The reset brackets the whole replacement, so the view drops its selection and current index
    // into the old list.
    m_model->beginResetModel();
    m_model->setList(list);
    m_model->endResetModel();
}

const TWebShellList& WebShellTableView::list() const
{
    return m_model->list();
}

void WebShellTableView::currentRowChanged(const QModelIndex&, const QModelIndex&)
{
    qCDebug(lcScreens) << "current row changed";
    const int selected = int(selectionModel()->selectedRows().size());
    if (selected > 1)
        qCDebug(lcScreens) << "select: " << selected;
    viewport()->update(); // move the focus frame with the current row
}

void WebShellTableView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Masking out KeypadModifier lets the keypad's Enter count as an unmodified key; with any
    // other modifier the key goes to the base class.
    if (current.isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Signals carry the column-2 index, the same one the delegate emits for clicks on its
        // links.
        const QModelIndex actions = current.siblingAtColumn(2);
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit viewFile(actions);
            event->accept();
            return;
        case Qt::Key_Delete:
            // Rows the user may not delete ignore the key, as their grey link ignores clicks.
            if (actions.data(Qt::UserRole).toBool())
                emit deleteFile(actions);
            event->accept();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void WebShellTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    bool onAction = false;
    if (index.isValid()) {
        // The option is built as the view would hand it to the delegate, with the cell's current
        // rectangle, so hit testing measures the same areas paint draws.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        onAction = WebShellTableDelegate::isOnAction(option, index, pos);
    }
    if (onAction)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(event);
}

void WebShellTableView::leaveEvent(QEvent* event)
{
    // Leaving the viewport restores the normal cursor, which no later move event over the view
    // would reset.
    viewport()->unsetCursor();
    QTableView::leaveEvent(event);
}

void WebShellTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update(); // the current row's frame spans cells the base does not repaint
}

void WebShellTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void WebShellTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    // The frame marks the keyboard's row only while the view has focus.
    if (!hasFocus() || !current.isValid())
        return;
    const int last = m_model->columnCount() - 1;
    // The union of the first and last columns' rectangles spans the row; with no columns both are
    // empty and nothing is drawn.
    const QRect row =
        visualRect(current.siblingAtColumn(0)).united(visualRect(current.siblingAtColumn(last)));
    if (row.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(kFocusFrame, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel outline reaches one pixel right of and below the rectangle given, so shrinking it
    // keeps the frame inside the row.
    painter.drawRect(row.adjusted(0, 0, -1, -1));
}
