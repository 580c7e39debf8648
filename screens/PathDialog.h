#pragma once

#include "SWidget.h"

#include <QStringList>

class PathItem;
class QCheckBox;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class SPushButton;

// The window in which the user chooses what to scan: the remembered folders with check marks, the
// add row, check-all, deep mode and the scan button. The list and its check marks are kept in
// qzv.conf; they are saved whenever they change, so nothing is lost however the program ends.
class PathDialog : public SWidget
{
    Q_OBJECT
public:
    explicit PathDialog(QWidget* parent = nullptr);

    // Writes the folder list with its check marks to qzv.conf (deep mode is not remembered).
    void savePathList();

    // The row widget of list row n (row 0 is the add row); null outside the list.
    PathItem* rowAt(int row) const;
    int rowCount() const;
    // The paths of the ticked rows, in list order.
    QStringList checkedPaths() const;

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;

signals:
    void startScan(const QStringList& sPathList);
    void setDeepMode(bool deep);

public slots:
    void onCloseButtonClicked();

private slots:
    void onScanButtonClicked();
    void onCheckBoxClicked(bool clicked);
    void onCheckDeepClicked(bool clicked);
    void onAddPathItem(const QString& path);
    void onDeletePathItem(QListWidgetItem* item);
    void onCheckStateChanged(int state);

protected:
    // Esc closes the dialog as its close button does; Enter starts the scan as its scan button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildList();
    void appendPathRow(const QString& path, bool checked);
    void saveIfChanged();

    QListWidget* m_list = nullptr;
    PathItem* m_addRow = nullptr;
    QCheckBox* m_checkAll = nullptr;
    QCheckBox* m_deepMode = nullptr;
    SPushButton* m_scanButton = nullptr;
    SPushButton* m_closeButton = nullptr;
    bool m_loading = true;      // no saving while the remembered list is being loaded
    bool m_batchChange = false; // check-all ticks every row: save once, afterwards
};
