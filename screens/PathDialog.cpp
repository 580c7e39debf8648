/*
 * Lets the user choose the folders to scan. Its list starts with an add row, and each further row
 * holds one folder with a tick. The rows are loaded from PathList and written back to it. Row
 * widgets report additions, removals and tick changes through signals. The dialog keeps the
 * check-all box in step with the rows and saves after each change. m_loading and m_batchChange
 * hold that saving off during construction and during a check-all sweep. Scanning emits the ticked
 * paths, and the deep mode is sent separately.
 */
#include "PathDialog.h"

#include "PathItem.h"
#include "PathList.h"
#include "SPushButton.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

PathDialog::PathDialog(QWidget* parent) : SWidget(parent)
{
    setWindowIcon(QIcon(":/images/icon"));
    setWindowTitle(tr("Zorvel Webshell"));

    // The list is built before the bottom bar, so m_checkAll does not exist yet while the stored
    // rows are added.
    buildList();

    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // Top bar: the close button in its top right corner.
    auto* topBar = new QWidget(this);
    topBar->setObjectName("PathTopWidget");
    topBar->setAttribute(Qt::WA_StyledBackground, true);
    m_closeButton = new SPushButton(":/images/close", 4, topBar);
    m_closeButton->setObjectName("closeButton");
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->addStretch();
    topLayout->addWidget(m_closeButton, 0, Qt::AlignTop);
    topLayout->setSpacing(0);
    // The bar's margins reach 10 pixels above and to the right of it, cancelling the layout's
    // default margins there, so the button sits flush with the corner. Layouts take no negative
    // margins, so the sum is given to the layout, at least zero.
    const QMargins defaults = topLayout->contentsMargins();
    topLayout->setContentsMargins(qMax(0, defaults.left()), qMax(0, defaults.top() - 10),
                                  qMax(0, defaults.right() - 10), defaults.bottom());
    layout->addWidget(topBar);

    auto* listArea = new QWidget(this);
    auto* listLayout = new QHBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list);
    layout->addWidget(listArea);

    auto* bottomBar = new QWidget(this);
    bottomBar->setObjectName("PathBottomWidget");
    bottomBar->setAttribute(Qt::WA_StyledBackground, true);
    m_checkAll = new QCheckBox(tr("checkall"), bottomBar);
    m_checkAll->setObjectName("checkAllBox");
    m_deepMode = new QCheckBox(tr("deep mode"), bottomBar);
    m_deepMode->setObjectName("deepModeBox");
    m_deepMode->setToolTip(tr("Scanning speed maybe verify slow in deep mode, please be patient"));
    m_scanButton = new SPushButton(":/images/btn", 2, bottomBar);
    m_scanButton->setObjectName("scanButton");
    m_scanButton->setText(tr("scan"));
    m_scanButton->setCursor(Qt::PointingHandCursor);
    auto* bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->addSpacing(20);
    bottomLayout->addWidget(m_checkAll);
    bottomLayout->addWidget(m_deepMode);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_scanButton);
    bottomLayout->addSpacing(20);
    layout->addWidget(bottomBar);

    connect(m_addRow, &PathItem::addPathItem, this, &PathDialog::onAddPathItem);
    connect(m_closeButton, &SPushButton::clicked, this, &PathDialog::onCloseButtonClicked);
    connect(m_scanButton, &SPushButton::clicked, this, &PathDialog::onScanButtonClicked);
    connect(m_checkAll, &QCheckBox::clicked, this, &PathDialog::onCheckBoxClicked);
    connect(m_deepMode, &QCheckBox::clicked, this, &PathDialog::onCheckDeepClicked);

    // Brings the check-all box in line with the loaded ticks; the save this asks for is skipped as
    // long as m_loading is still set.
    onCheckStateChanged(Qt::Checked);
    m_loading = false;
}

void PathDialog::buildList()
{
    m_list = new QListWidget(this);
    m_list->setObjectName("pathListWidget");
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* addItem = new QListWidgetItem(m_list);
    m_addRow = new PathItem(PathItem::AddRow);
    m_list->setItemWidget(addItem, m_addRow);
    m_addRow->setItem(addItem);
    // A new item's size hint is the invalid QSize(), whose width is -1, so the width is clamped to
    // 0 and only the height is fixed.
    addItem->setSizeHint(QSize(qMax(0, addItem->sizeHint().width()), PathItem::kRowHeight));

    for (const PathList::Entry& entry : PathList::load())
        appendPathRow(entry.path, entry.checked);
}

void PathDialog::appendPathRow(const QString& path, bool checked)
{
    auto* item = new QListWidgetItem(m_list);
    auto* row = new PathItem(path);
    m_list->setItemWidget(item, row);
    row->setItem(item);
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(qMax(0, item->sizeHint().width()), PathItem::kRowHeight));
    // Connected only after the initial tick is set, so loading a row calls no slot, which would
    // touch the not-yet-created check-all box.
    connect(row, &PathItem::removePathItem, this, &PathDialog::onDeletePathItem);
    connect(row, &PathItem::stateChanged, this, &PathDialog::onCheckStateChanged);
}

PathItem* PathDialog::rowAt(int row) const
{
    if (row < 0 || row >= m_list->count())
        return nullptr;
    // qobject_cast gives null for a widget that is not a PathItem, and callers skip such rows.
    return qobject_cast<PathItem*>(m_list->itemWidget(m_list->item(row)));
}

int PathDialog::rowCount() const
{
    return m_list->count();
}

QStringList PathDialog::checkedPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i) {
        const PathItem* row = rowAt(i);
        // Rows with an empty path are never sent to the scan, whatever their tick.
        if (row && row->checkState() == Qt::Checked && !row->path().isEmpty())
            paths << row->path();
    }
    return paths;
}

void PathDialog::savePathList()
{
    QList<PathList::Entry> entries;
    for (int i = 0; i < m_list->count(); ++i) {
        const PathItem* row = rowAt(i);
        if (row && !row->path().isEmpty())
            entries.append({row->path(), row->checkState() == Qt::Checked});
    }
    PathList::save(entries);
}

void PathDialog::saveIfChanged()
{
    // Skipped while loading or while a check-all sweep sets the rows one by one;
    // onCloseButtonClicked saves without this check.
    if (!m_loading && !m_batchChange)
        savePathList();
}

void PathDialog::onAddPathItem(const QString& path)
{
    appendPathRow(path, true);
    saveIfChanged();
}

void PathDialog::onDeletePathItem(QListWidgetItem* item)
{
    if (!item)
        return;
    // The row usually asked for this itself, from inside its remove button's click: it is
    // released once that click has unwound.
    QPointer<QWidget> row = m_list->itemWidget(item);
    m_list->removeItemWidget(item);
    delete item;
    // The guard covers a widget already destroyed by the time removeItemWidget returns; only a
    // live one is hidden and scheduled for deletion.
    if (row) {
        row->hide();
        row->deleteLater();
    }
    // Recounts the ticks: removing the only unticked row leaves every remaining row ticked, so
    // check-all must turn on.
    onCheckStateChanged(Qt::Checked);
    saveIfChanged();
}

void PathDialog::onCheckStateChanged(int state)
{
    // A single unticked row is enough to clear check-all, with no count needed. setChecked does
    // not emit clicked, so this never triggers onCheckBoxClicked.
    if (state == Qt::Unchecked) {
        m_checkAll->setChecked(false);
    } else {
        int checked = 0;
        // Counting starts at 1, past the add row. Example: four items hold three folders, and
        // three ticks give 3 == 4 - 1, so check-all turns on. With no folders, 0 == 0 and it is on
        // as well.
        for (int i = 1; i < m_list->count(); ++i) {
            const PathItem* row = rowAt(i);
            if (row && row->checkState() == Qt::Checked)
                ++checked;
        }
        m_checkAll->setChecked(checked == m_list->count() - 1);
    }
    saveIfChanged();
}

void PathDialog::onCheckBoxClicked(bool clicked)
{
    // Each setCheckState below may come back through onCheckStateChanged; the flag turns those
    // per-row saves into the single save after the loop.
    m_batchChange = true;
    for (int i = 1; i < m_list->count(); ++i) {
        if (PathItem* row = rowAt(i))
            row->setCheckState(clicked ? Qt::Checked : Qt::Unchecked);
    }
    m_batchChange = false;
    saveIfChanged();
}

void PathDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape saves the list before closing, as the close button does.
        onCloseButtonClicked();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Nothing happens without a ticked folder, as with the button.
        onScanButtonClicked();
        return;
    default:
        SWidget::keyPressEvent(event);
    }
}

void PathDialog::onCheckDeepClicked(bool clicked)
{
    // The deep mode is not part of startScan, so the receiver of both signals must keep the last
    // value sent here.
    emit setDeepMode(clicked);
}

void PathDialog::onScanButtonClicked()
{
    const QStringList paths = checkedPaths();
    if (!paths.isEmpty())
        emit startScan(paths);
}

void PathDialog::onCloseButtonClicked()
{
    savePathList();
    close();
}
