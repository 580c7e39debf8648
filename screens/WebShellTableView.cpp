#include "WebShellTableView.h"

#include "WebShellTableDelegate.h"
#include "WebShellTableModel.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>

WebShellTableView::WebShellTableView(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);

    // Model and delegate have no Qt parent; the view owns and releases them.
    m_model = new WebShellTableModel;
    m_model->setHeaderLabels({tr("project"), tr("advice"), tr("operation")});
    setModel(m_model);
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
    setItemDelegate(nullptr);
    delete m_delegate;
    setModel(nullptr);
    delete m_model;
}

void WebShellTableView::setList(const TWebShellList& list)
{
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
    qDebug() << "current row changed";
    const int selected = int(selectionModel()->selectedRows().size());
    if (selected > 1)
        qDebug() << "select: " << selected;
}
