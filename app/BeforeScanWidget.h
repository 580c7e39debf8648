#pragma once

#include "SBaseStyleWidget.h"

#include <QStringList>

#include <memory>

class PathDialog;
class QPushButton;

// The start page: the scan-now button, which shows the scan target dialog.
class BeforeScanWidget : public SBaseStyleWidget
{
    Q_OBJECT
public:
    explicit BeforeScanWidget(QWidget* parent = nullptr);
    ~BeforeScanWidget() override;

    bool deepMode() const { return m_deep; }
    PathDialog* pathDialog() const { return m_pathDialog.get(); }

signals:
    void startScan(const QStringList& sPathList, bool deep);

public slots:
    // The dialog hands over the checked folders; the deep flag came earlier.
    void onStartScan(const QStringList& sPathList);
    void onSetDeepMode(bool deep);

private slots:
    // Shows the scan target dialog (not modal; showing it again changes nothing).
    void showPathDialog();

private:
    QPushButton* m_scanNow = nullptr;
    bool m_deep = false;
    // A top-level window of its own (no parent), owned by this page.
    std::unique_ptr<PathDialog> m_pathDialog;
};
