#pragma once

#include "SMainWindow.h"

class AsyncLoadVersion;
class QLabel;
class QStackedWidget;
class ScanWidget;
class SLabel;
class SPushButton;
class TitleMenu;

// The one top-level window: title bar, the page area holding the scan page
// stack, and the footer with the contact line and our links.
class MainWindow : public SMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    static constexpr const char* kWebSite = "https://www.zorvel.example";
    static constexpr const char* kBlog = "https://blog.zorvel.example";

    SPushButton* systemButton() const { return m_system; }
    ScanWidget* scanWidget() const { return m_scanWidget; }

public slots:
    void onHasNewVersion(const QString& link);
    void onCloseButtonClicked();

private:
    QWidget* createTitleBar();
    QWidget* createFooter();

    SPushButton* m_close = nullptr;
    SPushButton* m_min = nullptr;
    SPushButton* m_system = nullptr;
    QStackedWidget* m_pages = nullptr;
    ScanWidget* m_scanWidget = nullptr;
    SLabel* m_title = nullptr;
    QWidget* m_titleBar = nullptr;
    QWidget* m_footer = nullptr;
    SLabel* m_contact = nullptr;
    QLabel* m_webSite = nullptr;
    QLabel* m_blog = nullptr;
    AsyncLoadVersion* m_versionCheck = nullptr;
    TitleMenu* m_menu = nullptr;
};
