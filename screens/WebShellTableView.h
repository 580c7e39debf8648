#pragma once

#include "TWebShellItem.h"

#include <QModelIndex>
#include <QTableView>

class WebShellTableDelegate;
class WebShellTableModel;

// The results table of the in-scan page: path, advice and operation columns over the model, all
// painted by the delegate, whose clicks it forwards. Every new list replaces the whole content.
class WebShellTableView : public QTableView
{
    Q_OBJECT
public:
    explicit WebShellTableView(QWidget* parent = nullptr);
    ~WebShellTableView() override;

    // Shows the list (a copy), with the selection cleared.
    void setList(const TWebShellList& list);
    const TWebShellList& list() const;

    WebShellTableModel* tableModel() const { return m_model; }
    WebShellTableDelegate* tableDelegate() const { return m_delegate; }

signals:
    void viewFile(const QModelIndex& index);
    void deleteFile(const QModelIndex& index);
    void whiteFile(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
    void cellDescClicked(const QModelIndex& index);
    void itemCheckStateChanged(int checked);

public slots:
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    WebShellTableModel* m_model = nullptr;
    WebShellTableDelegate* m_delegate = nullptr;
};
