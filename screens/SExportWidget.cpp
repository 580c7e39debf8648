#include "SExportWidget.h"

#include "AsyncDoReport.h"
#include "DesktopShell.h"
#include "Logging.h"
#include "Prompts.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SPushButton.h"

#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

SExportWidget::SExportWidget(QWidget* parent) : SBaseStyleDialog(parent)
{
    m_job = new AsyncDoReport;

    setFixedSize(415, 184);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("SMessageBox");

    auto* header = new QWidget(this);
    header->setObjectName("SMessageBoxHeaderWidget");
    header->setFixedHeight(30);
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(3, 0, 0, 0);
    m_title = new SLabel(QString(), header);
    m_title->setLabelStyle("white", 12, tr("export"), false);
    m_close = new SPushButton(":/images/close", 4, header);
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    headerLayout->addWidget(m_close);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(5, 0, 5, 20);

    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(10);
    formatRow->setContentsMargins(20, 0, 20, 0);
    m_caption = new SLabel(QString(), body);
    m_caption->setLabelStyle("black", 14, tr("select format:"), false);
    formatRow->addWidget(m_caption);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const char* const names[] = {"PDF", "WORD", "CSV"};
    for (int id = AsyncDoReport::Pdf; id <= AsyncDoReport::Csv; ++id) {
        auto* button = new QRadioButton(QString::fromLatin1(names[id]), body);
        m_group->addButton(button, id);
        formatRow->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &SExportWidget::onGroupButtonClicked);
    }
    formatButton(AsyncDoReport::Pdf)->setChecked(true);
    formatRow->addStretch();

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->setContentsMargins(20, 0, 20, 0);
    m_name = new QLineEdit(body);
    m_name->setObjectName("reportNameEdit");
    m_name->setFixedSize(248, 26);
    m_name->setText("report.pdf");
    m_browse = new SLabel(QString(), body);
    m_browse->setObjectName("browseIcon");
    m_browse->setPixmap(QPixmap(":/images/view"));
    m_browse->setCursor(Qt::PointingHandCursor);
    m_save = new SPushButton(":/images/btn", 2, body);
    m_save->setObjectName("saveButton");
    m_save->setText(tr("save"));
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_browse);
    nameRow->addSpacing(20);
    nameRow->addWidget(m_save);

    bodyLayout->addLayout(formatRow);
    bodyLayout->addLayout(nameRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header);
    outer->addWidget(body);
    m_name->setFocus();

    connect(m_close, &SPushButton::clicked, this, &SExportWidget::cancelClicked);
    connect(m_save, &SPushButton::clicked, this, &SExportWidget::onSaveButtonClicked);
    connect(m_browse, &SLabel::clicked, this, &SExportWidget::onViewButtonClicked);
    connect(m_job, &AsyncDoReport::reportDone, this, &SExportWidget::onReportDone);
}

SExportWidget::~SExportWidget()
{
    delete m_job; // waits for a run under way
}

QRadioButton* SExportWidget::formatButton(int id) const
{
    return qobject_cast<QRadioButton*>(m_group->button(id));
}

QString SExportWidget::outputName(const QString& text)
{
    const int fileStart = QDir::fromNativeSeparators(text).lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = text.indexOf(QLatin1Char('.'), fileStart);
    return dot < 0 ? text : text.left(dot);
}

QString SExportWidget::extensionFor(int format)
{
    return AsyncDoReport::extension(
        format == AsyncDoReport::Pdf || format == AsyncDoReport::Doc ? format : int(AsyncDoReport::Csv));
}

void SExportWidget::okClicked()
{
    done(1);
}

void SExportWidget::cancelClicked()
{
    done(0);
}

void SExportWidget::onGroupButtonClicked()
{
    m_name->setText(outputName(m_name->text()) + extensionFor(m_group->checkedId()));
}

void SExportWidget::onViewButtonClicked()
{
    QString filter;
    switch (m_group->checkedId()) {
    case AsyncDoReport::Pdf:
        filter = "PDF (*.pdf);;";
        break;
    case AsyncDoReport::Doc:
        filter = "doc (*.doc);;";
        break;
    default:
        filter = "CSV (*.csv);;";
        break;
    }
    const QString chosen = Prompts::saveFileName(this, QString(), QString(), filter);
    if (!chosen.isEmpty())
        m_name->setText(chosen);
}

void SExportWidget::onSaveButtonClicked()
{
    // One run at a time: its parameters must not change under it.
    if (m_job->isRunning())
        return;
    setCursor(Qt::BusyCursor);
    const int format = m_group->checkedId() < 0 ? int(AsyncDoReport::Pdf) : m_group->checkedId();
    m_job->setParams(format, outputName(m_name->text()));
    m_job->start();
}

void SExportWidget::onReportDone(bool success)
{
    qCDebug(lcScreens) << "report done:" << success;
    setCursor(Qt::ArrowCursor);
    if (!success) {
        // Keep the choices so the user can correct the name and try again.
        // The engine's own reason (already in Chinese) tells the user what to fix.
        SMessageBox box(this);
        const QString reason = m_job->engineReason();
        box.setMessage(tr("the report could not be written") + (reason.isEmpty() ? QString() : "\n" + reason),
                       true);
        box.move(rect().center() - box.rect().center()); // the box is a child: our own coordinates
        box.exec();
        return;
    }
    done(1);
    // The file the engine wrote: the output name with the format's extension.
    const QString file = QDir::toNativeSeparators(m_job->reportFile());
    qCDebug(lcScreens) << "open " << file;
    DesktopShell::openPath(file);
}
