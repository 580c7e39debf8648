#pragma once

#include "MenuPage.h"
#include "TrustList.h"

#include <vector>

class QTableWidget;
class SLabel;
class SPushButton;

// "信任列表": the files an administrator has trusted, with their MD5 and the date they were
// trusted. A selected entry is taken off the list after a confirmation; the engine then scans
// that file again.
class TrustListPage : public MenuPage
{
    Q_OBJECT
public:
    explicit TrustListPage(const QString& listFile, QWidget* parent = nullptr);

    // The list the engine reads: trust.list in the data folder.
    static QString defaultListFile();

public slots:
    // Reads the list file again.
    void reload();
    void onRemoveClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();

    QString m_file;
    std::vector<TrustList::Entry> m_entries;
    QTableWidget* m_table = nullptr;
    SLabel* m_empty = nullptr;
    SPushButton* m_remove = nullptr;
};
