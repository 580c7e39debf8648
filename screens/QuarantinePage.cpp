#include "QuarantinePage.h"

#include "AppDir.h"
#include "FileNames.h"
#include "SLabel.h"
#include "SPushButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Anything at all, a dangling link too, stands at the path.
bool somethingAt(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

QuarantinePage::QuarantinePage(const QString& folder, QWidget* parent)
    : MenuPage(tr("quarantine"), QSize(700, 440), parent), m_quarantine(folder)
{
    setObjectName("quarantinePage");
    m_table = createTable({tr("original path"), tr("quarantined on"), tr("type")}, "quarantineTable");
    m_empty = createEmptyLabel(tr("the quarantine is empty"));
    m_restore = createButton(tr("restore"), "restoreButton");
    m_delete = createButton(tr("delete for good"), "deleteButton");

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_table);
    layout->addWidget(m_empty, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addSpacing(10);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    connect(m_restore, &SPushButton::clicked, this, &QuarantinePage::onRestoreClicked);
    connect(m_delete, &SPushButton::clicked, this, &QuarantinePage::onDeleteClicked);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &QuarantinePage::updateButtons);
    reload();
}

QString QuarantinePage::defaultFolder()
{
    return QDir(AppDir::path()).filePath(QString::fromLatin1(FileNames::kQuarantineFolder));
}

void QuarantinePage::showEvent(QShowEvent* event)
{
    // Files are quarantined from the scan page while this page is closed.
    if (!event->spontaneous())
        reload();
    MenuPage::showEvent(event);
}

void QuarantinePage::reload()
{
    m_entries = m_quarantine.entries();
    m_table->clearContents();
    m_table->setRowCount(int(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const Quarantine::Entry& entry = m_entries.at(row);
        const QString path = shownPath(entry.originalPath);
        auto* pathItem = new QTableWidgetItem(path);
        pathItem->setToolTip(path);
        m_table->setItem(row, 0, pathItem);
        m_table->setItem(row, 1, new QTableWidgetItem(entry.quarantinedAt.toString("yyyy-MM-dd hh:mm:ss")));
        m_table->setItem(row, 2, new QTableWidgetItem(entry.type));
    }
    m_table->setVisible(!m_entries.isEmpty());
    m_empty->setVisible(m_entries.isEmpty());
    updateButtons();
}

void QuarantinePage::updateButtons()
{
    const bool selected = !m_entries.isEmpty() && !m_table->selectedItems().isEmpty();
    m_restore->setEnabled(selected);
    m_delete->setEnabled(selected);
}

bool QuarantinePage::selectedEntry(Quarantine::Entry& entry) const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return false;
    const int row = selected.first()->row();
    if (row < 0 || row >= m_entries.size())
        return false;
    entry = m_entries.at(row);
    return true;
}

void QuarantinePage::onRestoreClicked()
{
    Quarantine::Entry entry;
    if (!selectedEntry(entry))
        return;
    const QString path = boxPath(shownPath(entry.originalPath));
    const QString refused = tr("a file stands at %1 now; it is not overwritten").arg(path);
    if (somethingAt(entry.originalPath)) {
        askUser(refused, true);
        return;
    }
    QString error;
    if (!m_quarantine.restore(entry.id, &error)) {
        // A file may have taken the place between our look and the move.
        askUser(somethingAt(entry.originalPath) ? refused : tr("%1 cannot be restored: %2").arg(path, error),
                true);
    } else if (!error.isEmpty()) {
        // Back in its place; only its owner could not be given back.
        askUser(tr("%1 is restored, but not its owner: %2").arg(path, error), true);
    }
    reload();
}

void QuarantinePage::onDeleteClicked()
{
    Quarantine::Entry entry;
    if (!selectedEntry(entry))
        return;
    const QString path = boxPath(shownPath(entry.originalPath));
    if (askUser(tr("sure to delete %1 for good?").arg(path), false) != 1)
        return;
    QString error;
    if (!m_quarantine.remove(entry.id, &error))
        askUser(tr("%1 cannot be deleted: %2").arg(path, error), true);
    reload();
}
