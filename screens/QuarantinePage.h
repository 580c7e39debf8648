#pragma once

#include "MenuPage.h"
#include "Quarantine.h"

class QTableWidget;
class SLabel;
class SPushButton;

// "隔离区": the files taken out of the web roots. "恢复" puts the selected file back at its
// original place with its owner, mode and times, never over a file that stands there now;
// "彻底删除" deletes it for good after a confirmation.
class QuarantinePage : public MenuPage
{
    Q_OBJECT
public:
    explicit QuarantinePage(const QString& folder, QWidget* parent = nullptr);

    // The quarantine folder beside data.db in the data folder.
    static QString defaultFolder();

public slots:
    // Reads the quarantine folder again.
    void reload();
    void onRestoreClicked();
    void onDeleteClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    // The selected entry; false when none is selected.
    bool selectedEntry(Quarantine::Entry& entry) const;

    Quarantine m_quarantine;
    QList<Quarantine::Entry> m_entries;
    QTableWidget* m_table = nullptr;
    SLabel* m_empty = nullptr;
    SPushButton* m_restore = nullptr;
    SPushButton* m_delete = nullptr;
};
