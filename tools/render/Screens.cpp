#include "Screens.h"
#include "Prompts.h"

#include "AppDir.h"
#include "AsyncScanThread.h"
#include "Description.h"
#include "FileNames.h"
#include "InScanWidget.h"
#include "MainWindow.h"
#include "PathDialog.h"
#include "PathList.h"
#include "Quarantine.h"
#include "QuarantinePage.h"
#include "SExportWidget.h"
#include "SMessageBox.h"
#include "SPlot.h"
#include "SPushButton.h"
#include "SVersionMessageBox.h"
#include "ScanWidget.h"
#include "TrustList.h"
#include "TrustListPage.h"
#include "WebShellTableView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWidget>

QImage renderOnDesktop(QWidget* window)
{
    window->show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xC9, 0xD3, 0xDE));
    // grab() paints the window without its own graphics effect; the drop shadow
    // is drawn with a copy of the effect through a graphics scene.
    const QPixmap body = window->grab();
    QPainter painter(&image);
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(window->graphicsEffect())) {
        QGraphicsScene scene;
        QGraphicsPixmapItem* item = scene.addPixmap(body);
        auto* copy = new QGraphicsDropShadowEffect;
        copy->setOffset(shadow->offset());
        copy->setBlurRadius(shadow->blurRadius());
        copy->setColor(shadow->color());
        item->setGraphicsEffect(copy);
        const QRectF area(QPointF(0, 0), QSizeF(window->size()));
        scene.setSceneRect(area);
        scene.render(&painter, area, area);
    } else {
        painter.drawPixmap(0, 0, body);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

namespace {
QImage mainWindow()
{
    MainWindow window;
    return renderOnDesktop(&window);
}

// A box shown the way callers show it: inside the main window at (205, 90).
QImage messageBox(const QString& text, bool okOnly)
{
    MainWindow window;
    SMessageBox box(&window);
    box.setMessage(text, okOnly);
    box.move(205, 90);
    box.show();
    return renderOnDesktop(&window);
}

QImage versionBox()
{
    MainWindow window;
    SVersionMessageBox box(&window);
    box.move(200, 180);
    box.setFixedSize(400, 170);
    box.setUrl("https://www.zorvel.example/download/qzv-1.9.0.exe");
    box.show();
    return renderOnDesktop(&window);
}

// The report export dialog, a window of its own, with Word chosen.
QImage exportDialog()
{
    SExportWidget dialog;
    dialog.formatButton(1)->click();
    return renderOnDesktop(&dialog);
}

// The statistics page after a scan that found several types.
QImage statisticsPage()
{
    MainWindow window;
    ScanWidget* pages = window.scanWidget();
    pages->findChild<SPlot*>("chart")->setTypeCounts({{"", 1},
                                                      {"ASPCmd", 2},
                                                      {"JSPSpy", 1},
                                                      {"PHPSpy", 6},
                                                      {QString::fromUtf8("一句话木马"), 4},
                                                      {"WebShell", 3}});
    pages->findChild<QStackedWidget*>("pageStack")->setCurrentIndex(ScanWidget::StatisticsPage);
    return renderOnDesktop(&window);
}

// The scan screens run against an application directory of their own, whose engine only waits,
// so that nothing is written beside the tool and no real scan runs.
class ScanStage
{
public:
    ScanStage()
    {
        AppDir::setPathForTesting(m_dir.path());
        QFile engine(m_dir.filePath(FileNames::kProgram));
        if (engine.open(QIODevice::WriteOnly))
            engine.write("#!/bin/sh\nexec sleep 60\n");
        engine.close();
        engine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~ScanStage() { AppDir::setPathForTesting(QString()); }

private:
    QTemporaryDir m_dir;
};

QImage scanTargets()
{
    ScanStage stage;
    PathList::save({{"/var/www/html", true},
                    {"/srv/shop/public_html", true},
                    {"/home/blog/wordpress", false},
                    {QString::fromUtf8("/srv/网站/门户"), true}});
    PathDialog dialog;
    return renderOnDesktop(&dialog);
}

TWebShellList sampleDetections()
{
    const std::string link = Description::kAdviceLink;
    // Confirmed detections (tbl_b) come first, then the suspicious ones (tbl_s), as the
    // results file lists them.
    return {
        {1, "/var/www/html/wp-content/uploads/2024/05/cache.php",
         "PHPCreateFunction-用create_function执行外部提交代码的后门，请立即删除该文件，详见 " + link, true},
        {2, "/var/www/html/images/logo.php.jpg", "PHPAssert-执行外部提交代码的一句话后门，请立即删除 " + link,
         true},
        {3, "/srv/shop/public_html/upload/cmd.jsp", "JSPCmd-执行系统命令的后门，请立即删除该文件", true},
        {1, "/srv/shop/public_html/admin/includes/modules/payment/paypal/lib/helper-utils-2.php",
         "疑似PHPCallbackBackdoor-借回调函数执行外部提交代码，请检查 " + link, false},
        {2, "/var/www/html/wp-includes/class-wp-locale.php", "疑似PHPEval-系统文件中的可疑代码，请检查",
         false},
    };
}

// The main window on the in-scan page: a scan under way with rows, or its summary; or, while the
// scan runs, the notice that refuses to close the window.
QImage inScanPage(bool finished, bool closeRefused = false)
{
    ScanStage stage;
    MainWindow window;
    window.scanWidget()->onStartScan({"/var/www/html", "/srv/shop/public_html"}, false);
    InScanWidget* page = window.scanWidget()->inScanPage();
    // The waiting engine's empty lists must not replace the picture's rows: its thread is ended
    // quietly and what it had sent is delivered first.
    page->scanThread()->stop();
    QCoreApplication::processEvents();
    page->onScanInfo(sampleDetections(), 46);
    for (int tick = 0; tick < 83; ++tick)
        page->onTimerUpdate();
    if (finished)
        page->onScanFinished(0, QString());
    if (closeRefused) {
        // What onCloseButtonClicked shows while a scan runs.
        SMessageBox box(&window);
        box.setMessage(MainWindow::tr("scan is in progress, please retry later"), true);
        box.move(205, 90);
        box.show();
        return renderOnDesktop(&window);
    }
    return renderOnDesktop(&window);
}

// The delete confirmation over the scan summary, as the delete action of a row
// asks it: for a real file, its path shortened to 15 characters.
QImage deleteConfirmation()
{
    ScanStage stage;
    QTemporaryDir site(QDir::tempPath() + "/www-XXXXXX");
    const QString shell = site.filePath("upload/shell.php");
    QDir(site.path()).mkpath("upload");
    QFile file(shell);
    if (file.open(QIODevice::WriteOnly))
        file.write("<?php @eval($_POST['x']); ?>");
    file.close();

    MainWindow window;
    window.scanWidget()->onStartScan({site.path()}, false);
    InScanWidget* page = window.scanWidget()->inScanPage();
    page->scanThread()->stop();
    QCoreApplication::processEvents();
    TWebShellList rows = sampleDetections();
    rows.insert(rows.begin(),
                {9, shell.toStdString(), "PHPEval-执行外部提交代码的一句话后门，请立即删除", true});
    page->onScanInfo(rows, 100);
    page->onScanFinished(0, QString());

    QImage shot;
    Prompts::setWatcher([&](const Prompts::Asked&) { shot = renderOnDesktop(&window); });
    Prompts::setNextAnswer(0); // declined: nothing is deleted
    page->onDeleteFile(page->findChild<WebShellTableView*>("tableView")->model()->index(0, 2));
    Prompts::clear();
    return shot;
}

// A page of the title-bar menu over the main window, centred on it as it opens, its first row
// selected.
QImage pageOverWindow(MainWindow& window, MenuPage& page)
{
    QImage shot = renderOnDesktop(&window);
    page.showOverOwner();
    if (auto* table = page.findChild<QTableWidget*>())
        table->selectRow(0);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QPainter painter(&shot);
    painter.drawPixmap((shot.width() - page.width()) / 2, (shot.height() - page.height()) / 2, page.grab());
    return shot;
}

// The title-bar menu as the menu button opens it, the pointer on its first entry.
QImage titleMenu()
{
    MainWindow window;
    QImage shot = renderOnDesktop(&window);
    auto* menu = window.findChild<QMenu*>("titleMenu");
    if (!menu)
        return shot;
    auto* button = window.systemButton();
    menu->popup(button->mapToGlobal(QPoint(button->width() - menu->sizeHint().width(), button->height())));
    menu->setActiveAction(menu->actions().value(0));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QPainter painter(&shot);
    painter.drawPixmap(button->mapTo(&window, QPoint(button->width() - menu->width(), button->height())),
                       menu->grab());
    menu->close();
    return shot;
}

QImage trustListPage()
{
    ScanStage stage;
    TrustList::write(TrustListPage::defaultListFile().toStdString(),
                     {{"5d41402abc4b2a76b9719d911017c592", "2026-11-02 09:15:00",
                       "/var/www/html/wp-content/plugins/ours/admin.php"},
                      {"7d793037a0760186574b0282f2f435e7", "2026-11-05 14:02:41",
                       "/srv/shop/public_html/tools/export.php"},
                      {"e2fc714c4727ee9395f324cd2e7f331f", "2026-11-20 18:30:07",
                       "/srv/shop/public_html/vendor/bundle.jsp"}});
    MainWindow window;
    TrustListPage page(TrustListPage::defaultListFile(), &window);
    return pageOverWindow(window, page);
}

QImage quarantinePage()
{
    ScanStage stage;
    QTemporaryDir site(QDir::tempPath() + "/www-XXXXXX");
    QDir(site.path()).mkpath("upload");
    Quarantine quarantine(QuarantinePage::defaultFolder());
    const QList<QPair<QString, QString>> files = {{"upload/cmd.jsp", "JSPCmd"},
                                                  {"upload/cache.php", "PHPCreateFunction"},
                                                  {"images/logo.php.jpg", "PHPAssert"}};
    QDir(site.path()).mkpath("images");
    for (const auto& [name, type] : files) {
        QFile file(site.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("<?php /* a detected file */ ?>");
        file.close();
        quarantine.add(QFile::encodeName(site.filePath(name)), type);
    }
    MainWindow window;
    QuarantinePage page(QuarantinePage::defaultFolder(), &window);
    return pageOverWindow(window, page);
}

// Every picture of the bundle at twice its size, the title-bar family on the
// title bar's gold, the rest on a pale gold, each with its resource path.
QImage pictureSheet()
{
    QDirIterator it(":/images", QDir::Files);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    const int columns = 3;
    const int cellW = 560, cellH = 210;
    const int rows = (int(paths.size()) + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        const QPoint cell((i % columns) * cellW, (i / columns) * cellH);
        const QImage picture(path);
        const bool titleBar = path.contains("close") || path.contains("min_") || path.contains("system");
        const QColor gold(0xF1, 0xC1, 0x1A);
        painter.fillRect(QRect(cell + QPoint(10, 10), QSize(cellW - 20, cellH - 40)),
                         titleBar ? gold : QColor(0xFB, 0xF3, 0xD9));
        painter.drawImage(QRect(cell + QPoint(20, 20), picture.size() * 2), picture);
        painter.setPen(Qt::black);
        painter.drawText(cell + QPoint(20, cellH - 12),
                         QString("%1  %2x%3").arg(path).arg(picture.width()).arg(picture.height()));
    }
    return sheet;
}

} // namespace

const QList<Screen>& screens()
{
    static const QList<Screen> table = {
        {"main", "the main window on its start page", mainWindow},
        {"messagebox", "a confirmation with OK and Cancel over the main window",
         [] {
             return messageBox(QCoreApplication::translate("InScanWidget", "sure to delete file %1?")
                                   .arg("/var/www/html/upload/shell.php"),
                               false);
         }},
        {"close-refused", "closing while a scan runs: the notice with OK alone over the in-scan page",
         [] { return inScanPage(false, true); }},
        {"version", "the new-version box with its download link", versionBox},
        {"export", "the report export dialog with Word chosen", exportDialog},
        {"statistics", "the statistics page: detections per type", statisticsPage},
        {"scan-targets", "the scan target dialog with remembered folders, some ticked", scanTargets},
        {"in-scan", "the in-scan page during a scan: progress, elapsed time, live rows",
         [] { return inScanPage(false); }},
        {"scan-done", "the in-scan page after a scan: the summary with its links",
         [] { return inScanPage(true); }},
        {"delete-confirm", "the delete confirmation of a detected file over the scan summary",
         deleteConfirmation},
        {"title-menu", "the menu of the title bar's menu button over the main window", titleMenu},
        {"trust-list", "the trust list page of the title-bar menu over the main window", trustListPage},
        {"quarantine", "the quarantine page of the title-bar menu over the main window", quarantinePage},
        {"pictures", "every picture of the resource bundle at twice its size", pictureSheet},
    };
    return table;
}
