/*
 * Builds the shared frame of the title-bar menu pages: a fixed-size, frameless, window-modal
 * dialog. A header strip holds the title and a close button, and below it sits an empty body that
 * subclasses fill. The create helpers parent every table, label and button to that body, so a
 * subclass only has to lay them out. showOverOwner places and raises the page, askUser puts the
 * app's message box over it, and the two path helpers format names the same way the rest of the
 * app does.
 */
#include "MenuPage.h"

#include "InScanWidget.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPushButton.h"
#include "TrustList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

MenuPage::MenuPage(const QString& title, const QSize& size, QWidget* parent) : SBaseStyleDialog(parent)
{
    setFixedSize(size);
    // A window of its own over the main window, which waits until the page is closed.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Window-modal blocks only the window the page belongs to, not every top-level window of the
    // app.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);

    auto* header = new QWidget(this);
    header->setObjectName("SMessageBoxHeaderWidget");
    header->setFixedHeight(30);
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 0, 0, 0);
    m_title = new SLabel(QString(), header);
    m_title->setObjectName("pageTitle");
    m_title->setLabelStyle("white", 13, title, false);
    m_close = new SPushButton(":/images/close", 4, header);
    m_close->setObjectName("closeButton");
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    headerLayout->addWidget(m_close, 0, Qt::AlignTop);

    m_body = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header);
    outer->addWidget(m_body);

    // Closing goes through reject, so an exec() of the page returns QDialog::Rejected.
    connect(m_close, &SPushButton::clicked, this, &QDialog::reject);
}

void MenuPage::showOverOwner()
{
    // Without a parent the window system picks the place. Example: an owner frame at 0,0 sized
    // 1000x600 has centre 499,299, and a 400x300 page moves to 299,149.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = owner->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // On a page that is already shown, raise and activateWindow bring it back in front and give it
    // focus.
    show();
    raise();
    activateWindow();
}

QString MenuPage::shownPath(const QByteArray& bytes)
{
    return QString::fromStdString(TrustList::escapePath(bytes.toStdString()));
}

QTableWidget* MenuPage::createTable(const QStringList& headers, const char* objectName)
{
    auto* table = new QTableWidget(0, int(headers.size()), m_body);
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    // The path, first, takes the room the others leave; dates, hashes and types are shown whole.
    table->horizontalHeader()->setStretchLastSection(false);
    // The blanket mode must be set first: if it came after the column-0 stretch, the path column
    // would also be sized to its contents.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

SLabel* MenuPage::createEmptyLabel(const QString& text)
{
    auto* label = new SLabel(QString(), m_body);
    label->setObjectName("emptyLabel");
    label->setLabelStyle("#808080", 14, text, false);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

SPushButton* MenuPage::createButton(const QString& text, const char* objectName)
{
    auto* button = new SPushButton(":/images/btn", 2, m_body);
    button->setObjectName(objectName);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

int MenuPage::askUser(const QString& text, bool okOnly)
{
    SMessageBox box(this);
    box.setMessage(text, okOnly);
    // Offset worked out from both sizes: a 600x400 page and a 300x150 box give 150,125.
    box.move((width() - box.width()) / 2, (height() - box.height()) / 2);
    return box.exec();
}

QString MenuPage::boxPath(const QString& path)
{
    // Delegates to the scan page, so menu pages cut long paths exactly as the delete and trust
    // boxes do.
    return InScanWidget::shownName(path);
}
