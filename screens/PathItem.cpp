#include "PathItem.h"

#include "Logging.h"
#include "Prompts.h"
#include "SLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

QString PathItem::plainToolTip(const QString& text)
{
    // A tool tip is taken for rich text whenever it looks like markup, and has no plain-text
    // switch: the text goes escaped into a paragraph that keeps its blanks and does not wrap.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

PathItem::PathItem(int kind, QWidget* parent) : SBaseStyleWidget(parent), m_kind(kind)
{
    if (m_kind == AddRow)
        buildAddRow();
    else
        buildPathRow();
}

PathItem::PathItem(const QString& path, QWidget* parent)
    : SBaseStyleWidget(parent), m_kind(PathRow), m_path(path)
{
    buildPathRow();
}

void PathItem::buildPathRow()
{
    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName("checkBox");
    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName("pathLabel");
    // A folder may be named like markup ("<h1>", "<img ...>"): the name is shown as it is.
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setToolTip(plainToolTip(m_path));
    // A long folder name is shown cut with "..." (full name in the tool tip) instead of widening
    // the row past the dialog.
    m_pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pathLabel->setMinimumWidth(20);
    m_removeButton = new QPushButton(this);
    m_removeButton->setObjectName("removeItemButton");
    m_removeButton->setCursor(Qt::PointingHandCursor);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_checkBox);
    layout->addSpacing(20);
    layout->addWidget(m_pathLabel, 1);
    layout->addWidget(m_removeButton);
    layout->setContentsMargins(20, 0, 30, 0);
    updatePathLabel();

    connect(m_removeButton, &QPushButton::clicked, this, &PathItem::onRemoveButtonClicked);
    connect(m_checkBox, &QCheckBox::stateChanged, this, &PathItem::stateChanged);
}

void PathItem::buildAddRow()
{
    m_addButton = new QPushButton(this);
    m_addButton->setObjectName("addItemButton");
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addLabel = new SLabel(QString(), this);
    m_addLabel->setObjectName("addLabel");
    m_addLabel->setLabelStyle("black", 12, tr("add"), false);
    m_addLabel->setCursor(Qt::PointingHandCursor);

    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_addButton);
    layout->addSpacing(10);
    layout->addWidget(m_addLabel);
    layout->addStretch();

    connect(m_addButton, &QPushButton::clicked, this, &PathItem::onAddButtonClicked);
    connect(m_addLabel, &SLabel::clicked, this, &PathItem::onAddButtonClicked);
}

int PathItem::checkState() const
{
    return m_checkBox ? int(m_checkBox->checkState()) : int(Qt::Unchecked);
}

void PathItem::setCheckState(int state)
{
    if (m_checkBox)
        m_checkBox->setCheckState(state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
}

void PathItem::onAddButtonClicked()
{
    qCDebug(lcScreens) << "onadd button clicked";
    const QString folder = Prompts::chooseFolder(nullptr, QString());
    if (!folder.isEmpty())
        emit addPathItem(folder);
}

void PathItem::onRemoveButtonClicked()
{
    emit removePathItem(m_item);
}

void PathItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(0xB6, 0xC9, 0xDA));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void PathItem::resizeEvent(QResizeEvent* event)
{
    SBaseStyleWidget::resizeEvent(event);
    updatePathLabel();
}

void PathItem::updatePathLabel()
{
    if (!m_pathLabel)
        return;
    const int width = qMax(m_pathLabel->width(), 20);
    m_pathLabel->setText(m_pathLabel->fontMetrics().elidedText(m_path, Qt::ElideMiddle, width));
}
