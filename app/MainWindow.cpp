#include "MainWindow.h"

#include "AsyncLoadVersion.h"
#include "InScanWidget.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPushButton.h"
#include "SVersionMessageBox.h"
#include "ScanWidget.h"
#include "TitleMenu.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#ifndef QZV_VERSION
#define QZV_VERSION "1.8.2"
#endif

namespace {

QLabel* createLinkLabel(const QString& link, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setOpenExternalLinks(true);
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(0, 0, 0, 0);
    label->setText(QString("<style> a {text-decoration: none;color:#fb9b24} </style>  "
                           "<a href=\"%1\">%2</a>")
                       .arg(link, text));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : SMainWindow(parent)
{
    // The version check is a child of this window: destroying the window stops
    // a pending check and waits for its thread.
    m_versionCheck = new AsyncLoadVersion(this);

    setFixedSize(810, 610);
    setWindowIcon(QIcon(":/images/icon"));
    setWindowTitle(tr("Zorvel Webshell"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("pageContainer");
    m_scanWidget = new ScanWidget;
    m_pages->addWidget(m_scanWidget);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(createTitleBar());
    layout->addWidget(m_pages);
    layout->addWidget(createFooter());

    connect(m_close, &SPushButton::clicked, this, &MainWindow::onCloseButtonClicked);
    connect(m_min, &SPushButton::clicked, this, &QWidget::showMinimized);
    m_menu = new TitleMenu(QZV_VERSION, this);
    connect(m_system, &SPushButton::clicked, this, [this] { m_menu->popupBelow(m_system); });
    connect(m_versionCheck, &AsyncLoadVersion::hasNewVersion, this, &MainWindow::onHasNewVersion);
    m_versionCheck->start();
}

QWidget* MainWindow::createTitleBar()
{
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName("TopWidget");
    m_titleBar->setAttribute(Qt::WA_StyledBackground, true);

    m_title = new SLabel(tr("Zorvel Webshell") + QZV_VERSION, m_titleBar);
    m_title->setObjectName("titleLabel");
    m_title->setLabelStyle("white", 13, QString(), false);
    m_system = new SPushButton(":/images/system", 4, m_titleBar);
    m_min = new SPushButton(":/images/min", 4, m_titleBar);
    m_close = new SPushButton(":/images/close", 4, m_titleBar);

    m_min->setObjectName("minButton");
    m_close->setObjectName("closeButton");

    auto* layout = new QHBoxLayout(m_titleBar);
    layout->addWidget(m_title, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_system, 0, Qt::AlignTop);
    layout->addWidget(m_min, 0, Qt::AlignTop);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    layout->setSpacing(0);
    // The bar's own margins reach 10 pixels above it, 10 to the right and 5
    // below, and cancel the layout's default margins, so that the buttons sit
    // flush with the bar's top right corner. Qt 6 clamps negative widget margins
    // to zero and layouts take no negative margins, so the sum is given to the
    // layout, at least zero (the part above or right of the bar is clipped anyway).
    const QMargins style = layout->contentsMargins();
    layout->setContentsMargins(qMax(0, style.left() + 0), qMax(0, style.top() - 10),
                               qMax(0, style.right() - 10), qMax(0, style.bottom() - 5));
    return m_titleBar;
}

QWidget* MainWindow::createFooter()
{
    m_footer = new QWidget(this);
    m_footer->setObjectName("FooterWidget");
    m_footer->setAttribute(Qt::WA_StyledBackground, true);
    m_footer->setFixedHeight(35);

    m_contact = new SLabel(QString(), m_footer);
    m_contact->setObjectName("contactLabel");
    m_contact->setLabelStyle("#fb9b24", 12, QString::fromUtf8("客服热线: 400-000-0000"), true);
    m_contact->setContentsMargins(0, 4, 0, 0);
    m_webSite = createLinkLabel(kWebSite, QString::fromUtf8(" 官网"), m_footer);
    m_blog = createLinkLabel(kBlog, QString::fromUtf8(" 博客"), m_footer);
    m_webSite->setObjectName("webSiteLabel");
    m_blog->setObjectName("blogLabel");

    auto* layout = new QHBoxLayout(m_footer);
    layout->addStretch();
    layout->addWidget(m_contact);
    layout->addSpacing(10);
    layout->addWidget(m_webSite);
    layout->addSpacing(10);
    layout->addWidget(m_blog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 20, 0);
    return m_footer;
}

void MainWindow::onCloseButtonClicked()
{
    if (m_scanWidget->inScanPage()->pageState() != InScanWidget::Scanning) {
        QApplication::quit();
        return;
    }
    SMessageBox box(this);
    box.setMessage(tr("scan is in progress, please retry later"), true);
    box.move(205, 90);
    box.exec();
}

void MainWindow::onHasNewVersion(const QString& link)
{
    // Only an http or https address is shown and opened; anything else means no box.
    if (!SVersionMessageBox::isAcceptableLink(link))
        return;
    SVersionMessageBox box(this);
    box.move(200, 180);
    box.setFixedSize(400, 170);
    box.setUrl(link);
    box.exec();
}
