#pragma once

#include "TWebShellItem.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>

#include <string>

// The item model behind the results table: one row per detection, columns "project" (the file's
// path), "advice" (the detection's description) and "operation" (drawn by the delegate). The view
// sets the header texts and hands it every new list.
class WebShellTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit WebShellTableModel(QObject* parent = nullptr);

    // The exact bytes that name the row's file on disk (QByteArray, any column); the display text
    // of column 0 spells undecodable bytes as "\xNN" and may name another file.
    static constexpr int FileNameRole = Qt::UserRole + 1;

    void setHeaderLabels(const QStringList& labels);
    // Replaces the list with a copy, in the order the user sorted the table by, and resets every
    // shown row to unchecked. Does not notify views: the caller wraps it in
    // beginResetModel()/endResetModel().
    void setList(const TWebShellList& list);
    // The rows as shown: row n of the table is item n.
    const TWebShellList& list() const { return m_list; }

    // Sorts by a column (the header's click): the path, the advice, or in the operation column
    // confirmed before suspicious. Equal rows keep the engine's order, and so does column -1, the
    // order before any click: confirmed rows first. Every later list is shown in the same order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Friends of the model reset; make the reset callable by the view.
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;

signals:
    void updateCount(int count);
    void itemCheckStateChanged(int checked);

private:
    // Orders m_list by the sort column; returns the rows' old positions in their new order.
    std::vector<int> applySort();

    // The evidence lines of the advice tip: rule, line, excerpt and decoding chain, each where the
    // results file has it.
    static std::string evidenceText(const TWebShellEvidence& evidence);

    QStringList m_headerLabels;
    TWebShellList m_list;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Per-row check state; a row without an entry is unchecked. Cleared by setList, which is the
    // same as setting every new row to unchecked, without touching a map entry per row.
    QMap<int, int> m_checkStates;
};
