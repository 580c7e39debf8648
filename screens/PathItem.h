#pragma once

#include "SBaseStyleWidget.h"

#include <QString>

class QCheckBox;
class QLabel;
class QListWidgetItem;
class QPushButton;
class SLabel;

// One row of the scan target dialog's list: a folder with its check box and remove button, or the
// add row (button and "add" label) that opens the folder chooser. Each row paints only a thin line
// along its bottom edge.
class PathItem : public SBaseStyleWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        PathRow = 0,
        AddRow = 1
    };

    // A row of the given kind with no path (the add row is kind AddRow).
    explicit PathItem(int kind, QWidget* parent = nullptr);
    // A path row for the folder.
    explicit PathItem(const QString& path, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    QString path() const { return m_path; }
    void setItem(QListWidgetItem* item) { m_item = item; }
    QListWidgetItem* item() const { return m_item; }
    // The check box's state; unchecked for the add row, which has none.
    int checkState() const;
    // Path rows only.
    void setCheckState(int state);


    static constexpr int kRowHeight = 42;

    // The tool tip that shows a file or folder name as plain text, whatever it looks like.
    static QString plainToolTip(const QString& text);

signals:
    void addPathItem(const QString& path);
    void removePathItem(QListWidgetItem* item);
    void stateChanged(int state);

public slots:
    void onAddButtonClicked();
    void onRemoveButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPathRow();
    void buildAddRow();
    void updatePathLabel();

    int m_kind = PathRow;
    QString m_path;
    QListWidgetItem* m_item = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_pathLabel = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_addButton = nullptr;
    SLabel* m_addLabel = nullptr;
};
