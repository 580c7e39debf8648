/*
 * Holds a copy of the detection list in display order and serves it to the results view: paths and
 * advice as text, the deletable flag under UserRole, the raw file-name bytes under FileNameRole,
 * and a check state per row. applySort reorders m_list in place whenever a list arrives or the
 * header asks for a sort, so row n is always item n; sort also carries check marks and persistent
 * indexes to the rows' new places. Tool tips show the full text with markup escaped, the advice
 * tip adding evidence read at the moment it is asked for.
 */
#include "WebShellTableModel.h"

#include "WebShellDatabase.h"

#include <QCollator>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace {

// Tool tips render what looks like markup: "<b>" in a file name or advice must show as typed.
QString plainTip(const std::string& text)
{
    // convertFromPlainText escapes markup characters and turns each newline into a line break, so
    // every evidence line appears on its own line.
    return Qt::convertFromPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                    Qt::WhiteSpaceNormal);
}

} // namespace

WebShellTableModel::WebShellTableModel(QObject* parent) : QAbstractTableModel(parent) {}

std::string WebShellTableModel::evidenceText(const TWebShellEvidence& evidence)
{
    // Results of older engines carry no evidence; the tip is then the description alone.
    std::string text;
    auto line = [&text](const QString& label, const std::string& value) {
        if (!value.empty())
            text += "\n" + label.toStdString() + value;
    };
    line(tr("rule: "), evidence.rule);
    line(tr("line: "), evidence.line > 0 ? std::to_string(evidence.line) : std::string());
    line(tr("excerpt: "), evidence.excerpt);
    line(tr("decoded by: "), evidence.chain);
    return text;
}

void WebShellTableModel::setHeaderLabels(const QStringList& labels)
{
    m_headerLabels = labels;
}

void WebShellTableModel::setList(const TWebShellList& list)
{
    // The new list starts with no check marks and is put in the current sort order before the
    // view's reset ends.
    m_list = list;
    m_checkStates.clear();
    applySort();
}

std::vector<int> WebShellTableModel::applySort()
{
    std::vector<int> order(m_list.size());
    std::iota(order.begin(), order.end(), 0);
    // Column -1, the state before any header click, and unknown columns keep the list as given and
    // return the identity order.
    if (m_sortColumn < 0 || m_sortColumn > 2)
        return order;
    // Texts as the user reads them: numbers in names by value, Chinese by the locale's rules.
    QCollator collator;
    collator.setNumericMode(true);
    const int column = m_sortColumn;
    const auto key = [&](const TWebShellItem& item) {
        const std::string& text = column == 0 ? item.filepath : item.description;
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    };
    const auto less = [&](int a, int b) {
        const TWebShellItem& x = m_list[size_t(a)];
        const TWebShellItem& y = m_list[size_t(b)];
        // In the operation column deletable rows come before the rest; two rows of the same kind
        // compare equal.
        if (column == 2)
            return x.deletable && !y.deletable;
        return collator.compare(key(x), key(y)) < 0;
    };
    // Stable both ways: equal rows keep the engine's order when the order is reversed, too.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    // order[i] is the old row of the item now at row i; items are moved out of the old list, which
    // is then replaced whole. Example: keys c, a, b ascending give order [1, 2, 0].
    TWebShellList sorted;
    sorted.reserve(m_list.size());
    for (int old : order)
        sorted.push_back(std::move(m_list[size_t(old)]));
    m_list = std::move(sorted);
    return order;
}

void WebShellTableModel::sort(int column, Qt::SortOrder order)
{
    // Views are told before anything changes, so they can note their persistent indexes against
    // the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    const std::vector<int> oldRows = applySort();
    // Check marks and the view's current and selected rows move with their rows.
    std::vector<int> newRow(oldRows.size());
    // Inverts the order into each old row's new row: order [1, 2, 0] gives newRow [2, 0, 1].
    for (size_t i = 0; i < oldRows.size(); ++i)
        newRow[size_t(oldRows[i])] = int(i);
    // Check states are re-keyed by new row; a key outside the list is dropped.
    QMap<int, int> moved;
    for (auto it = m_checkStates.cbegin(); it != m_checkStates.cend(); ++it)
        if (it.key() >= 0 && size_t(it.key()) < newRow.size())
            moved[newRow[size_t(it.key())]] = it.value();
    m_checkStates = moved;
    // Each persistent index moves to its row's new place in the same column; one at or past the
    // list's end becomes invalid.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << (index.row() < int(newRow.size()) ? this->index(newRow[size_t(index.row())], index.column())
                                                   : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int WebShellTableModel::rowCount(const QModelIndex&) const
{
    return int(m_list.size());
}

int WebShellTableModel::columnCount(const QModelIndex&) const
{
    // The column count is the number of header labels, so the labels must be set before a view
    // asks for data.
    return int(m_headerLabels.size());
}

QVariant WebShellTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || m_list.empty() || index.row() >= int(m_list.size()))
        return QVariant();
    const TWebShellItem& item = m_list[size_t(index.row())];
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return QString::fromUtf8(item.filepath.data(), qsizetype(item.filepath.size()));
        if (column == 1)
            return QString::fromUtf8(item.description.data(), qsizetype(item.description.size()));
        return QVariant();
    case Qt::EditRole:
        // EditRole carries the item's id in every column.
        return item.id;
    case Qt::ToolTipRole:
        // The whole path and the whole advice: the cells may show them cut.
        if (column == 0)
            return plainTip(item.filepath);
        if (column == 1) {
            // Read for this row alone: the tip is shown for one row at a time, the list is read
            // again every 300 ms during a scan.
            TWebShellEvidence evidence;
            // The evidence is fetched through a freshly made WebShellDatabase on each tip request.
            WebShellDatabase().evidence(item, evidence);
            return plainTip(item.description + evidenceText(evidence));
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == 0)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (column == 0)
            return m_checkStates.value(index.row(), int(Qt::Unchecked));
        return QVariant();
    case Qt::UserRole:
        // The deletable flag is given for every column; the delegate and the view read it at
        // column 2.
        return item.deletable;
    case FileNameRole:
        return QByteArray::fromStdString(item.fileName());
    default:
        return QVariant();
    }
}

bool WebShellTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        // Any value other than Qt::Checked, including PartiallyChecked or a value that is not a
        // number, is stored as unchecked.
        const bool checked = value.canConvert<int>() && value.toInt() == int(Qt::Checked);
        m_checkStates[index.row()] = checked ? int(Qt::Checked) : int(Qt::Unchecked);
    }
    return true;
}

QVariant WebShellTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0 || section >= m_headerLabels.size())
        return QVariant();
    return m_headerLabels.at(section);
}

Qt::ItemFlags WebShellTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsUserCheckable or ItemIsEditable, rows are only selectable and enabled.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
