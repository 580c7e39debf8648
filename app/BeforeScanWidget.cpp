#include "BeforeScanWidget.h"

#include "Logging.h"
#include "PathDialog.h"

#include <QPushButton>
#include <QVBoxLayout>

BeforeScanWidget::BeforeScanWidget(QWidget* parent) : SBaseStyleWidget(parent)
{
    // The scan target dialog, a top-level window of its own owned by this page;
    // it hands over its folders through onStartScan and its deep-mode box
    // through onSetDeepMode.
    m_pathDialog = std::make_unique<PathDialog>();

    m_scanNow = new QPushButton(this);
    m_scanNow->setObjectName("scanNowButton");
    m_scanNow->setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 50);
    layout->addWidget(m_scanNow, 0, Qt::AlignHCenter);

    connect(m_scanNow, &QPushButton::clicked, this, &BeforeScanWidget::showPathDialog);
    connect(m_pathDialog.get(), &PathDialog::startScan, this, &BeforeScanWidget::onStartScan);
    connect(m_pathDialog.get(), &PathDialog::setDeepMode, this, &BeforeScanWidget::onSetDeepMode);
}

BeforeScanWidget::~BeforeScanWidget()
{
    m_pathDialog.reset();
}

void BeforeScanWidget::showPathDialog()
{
    qCDebug(lcApp) << "show path dialog";
    if (!m_pathDialog->isVisible()) {
        // The dialog is a window of its own: it opens centred over the main window, wherever that
        // is, rather than where the window system puts new windows (a screen corner without one).
        const QRect owner = window()->frameGeometry();
        m_pathDialog->move(owner.center() - QPoint(m_pathDialog->width() / 2, m_pathDialog->height() / 2));
        m_pathDialog->show();
    }
    // Still the one dialog; one that a click on the main window has buried comes back to the
    // top with the keyboard focus.
    m_pathDialog->raise();
    m_pathDialog->activateWindow();
}

void BeforeScanWidget::onStartScan(const QStringList& sPathList)
{
    m_pathDialog->close();
    m_pathDialog->savePathList();
    emit startScan(sPathList, m_deep);
}

void BeforeScanWidget::onSetDeepMode(bool deep)
{
    m_deep = deep;
}
