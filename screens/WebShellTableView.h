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

signals:
    void viewFile(const QModelIndex& index);
    void deleteFile(const QModelIndex& index);
    void whiteFile(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
    void cellDescClicked(const QModelIndex& index);
    void itemCheckStateChanged(int checked);

private slots:
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    // Enter shows the current row's file, Delete asks to delete it, as the row's links do.
    void keyPressEvent(QKeyEvent* event) override;
    // The pointing hand over "view", an active "delete", "trust" and the advice link.
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A frame around the current row while the table has the keyboard focus.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    WebShellTableModel* m_model = nullptr;
    WebShellTableDelegate* m_delegate = nullptr;
};
