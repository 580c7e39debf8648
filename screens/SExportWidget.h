#pragma once

#include "SBaseStyleDialog.h"

class AsyncDoReport;
class QButtonGroup;
class QLineEdit;
class QRadioButton;
class SLabel;
class SPushButton;

// The report export dialog: pick PDF, Word or CSV and a file name, and the
// engine writes the report; the written file is then opened with its program.
class SExportWidget : public SBaseStyleDialog
{
    Q_OBJECT
public:
    explicit SExportWidget(QWidget* parent = nullptr);
    ~SExportWidget() override;

    // The name without extension: the file name part cut at its first "."
    // (folders keep their dots), the folder part kept as typed.
    static QString outputName(const QString& text);
    // ".pdf", ".doc" or ".csv" for a format button id.
    static QString extensionFor(int format);

    QRadioButton* formatButton(int id) const;
    AsyncDoReport* job() const { return m_job; }

public slots:
    void okClicked();
    void cancelClicked();
    void onSaveButtonClicked();
    void onViewButtonClicked();
    void onGroupButtonClicked();
    void onReportDone(bool success);

private:
    AsyncDoReport* m_job = nullptr;
    SLabel* m_title = nullptr;
    SPushButton* m_close = nullptr;
    SLabel* m_caption = nullptr;
    QButtonGroup* m_group = nullptr;
    QLineEdit* m_name = nullptr;
    SLabel* m_browse = nullptr;
    SPushButton* m_save = nullptr;
};
