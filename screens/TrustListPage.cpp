/*
 * Shows the trust list file as a table of path, MD5 and date, and removes a selected entry from
 * that file. reload reads the file into m_entries and rebuilds every row from them; it runs at
 * construction and on each showing the program makes, so the table follows entries added
 * elsewhere. onRemoveClicked asks for confirmation, writes the removal through TrustList and
 * reloads, while updateButtons keeps the remove button tied to the selection.
 */
#include "TrustListPage.h"

#include "AppDir.h"
#include "SLabel.h"
#include "SPushButton.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TrustListPage::TrustListPage(const QString& listFile, QWidget* parent)
    : MenuPage(tr("trust list"), QSize(700, 440), parent), m_file(listFile)
{
    setObjectName("trustListPage");
    m_table = createTable({tr("path"), QStringLiteral("MD5"), tr("trusted on")}, "trustTable");
    m_empty = createEmptyLabel(tr("no file is trusted"));
    m_remove = createButton(tr("remove"), "removeButton");

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_table);
    layout->addWidget(m_empty, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);

    connect(m_remove, &SPushButton::clicked, this, &TrustListPage::onRemoveClicked);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &TrustListPage::updateButtons);
    reload();
}

QString TrustListPage::defaultListFile()
{
    return QDir(AppDir::path()).filePath(QString::fromLatin1(TrustList::kFileName));
}

// Only showings the program itself makes reload; spontaneous ones from the window system, such as
// restoring a minimised window, keep the table and its selection as they are.
void TrustListPage::showEvent(QShowEvent* event)
{
    // The scan page adds entries while this page is closed: each showing reads the file anew.
    if (!event->spontaneous())
        reload();
    MenuPage::showEvent(event);
}

void TrustListPage::reload()
{
    std::string error;
    // The file name is passed in the file system's byte encoding; on failure the entries are
    // cleared, so the empty label, now holding the reader's message, is the only thing shown.
    if (!TrustList::read(QFile::encodeName(m_file).toStdString(), m_entries, &error)) {
        m_entries.clear();
        m_empty->setText(tr("the trust list cannot be read: %1").arg(QString::fromLocal8Bit(error.c_str())));
    } else {
        m_empty->setText(tr("no file is trusted"));
    }
    // clearContents deletes the old items but keeps the headers, and setRowCount sizes the table
    // to one row per entry, so row n always shows m_entries[n].
    m_table->clearContents();
    m_table->setRowCount(int(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const TrustList::Entry& entry = m_entries[size_t(row)];
        const QString path = shownPath(QByteArray::fromStdString(entry.path));
        auto* pathItem = new QTableWidgetItem(path);
        pathItem->setToolTip(path);
        m_table->setItem(row, 0, pathItem);
        m_table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(entry.md5)));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(entry.date)));
    }
    m_table->setVisible(!m_entries.empty());
    m_empty->setVisible(m_entries.empty());
    updateButtons();
}

void TrustListPage::updateButtons()
{
    m_remove->setEnabled(!m_entries.empty() && !m_table->selectedItems().isEmpty());
}

void TrustListPage::onRemoveClicked()
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the row of the first selected item is acted on; the bounds check stops a row that has
    // no entry.
    const int row = selected.first()->row();
    if (row < 0 || row >= int(m_entries.size()))
        return;
    const TrustList::Entry entry = m_entries[size_t(row)];
    const QString path = shownPath(QByteArray::fromStdString(entry.path));
    // Any answer from askUser other than 1 leaves the list untouched.
    if (askUser(tr("sure to remove %1 from the trust list?").arg(boxPath(path)), false) != 1)
        return;
    std::string error;
    if (!TrustList::remove(QFile::encodeName(m_file).toStdString(), entry, &error))
        askUser(tr("the trust list cannot be changed: %1").arg(QString::fromLocal8Bit(error.c_str())), true);
    // Reloading after a failed removal too makes the table show what the file now holds.
    reload();
}
