#include "SStaticButton.h"

#include "Logging.h"
#include "SLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

SStaticButton::SStaticButton(const QString& stripPath, int stateCount, QWidget* parent)
    : QWidget(parent), m_count(qMax(1, stateCount))
{
    setAttribute(Qt::WA_TranslucentBackground);

    const QPixmap strip(stripPath);
    const int pieceWidth = strip.width() / m_count;
    for (int i = 0; i < m_count; ++i)
        m_states.append(strip.copy(i * pieceWidth, 0, pieceWidth, strip.height()));

    m_current = m_states.first();
    setFixedSize(m_current.size());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new SLabel(QString(), this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void SStaticButton::setButtonText(const QString& text, const QString& colour, int pixelSize, bool underline)
{
    m_label->setLabelStyle(colour, pixelSize, text, false);
    if (underline) {
        qCDebug(lcWidgets) << "underline: " << underline;
        QFont font = m_label->font();
        font.setUnderline(true);
        m_label->setFont(font);
    }
}

void SStaticButton::showState(State active)
{
    if (isEnabled() && m_count > 1) {
        // A two-state strip has no pressed picture: it keeps its hover picture.
        m_current = m_states.at(qMin<int>(active, m_count - 1));
    } else if (m_count == 4) {
        m_current = m_states.at(Disabled);
    } else {
        return;
    }
    update();
}

void SStaticButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    showState(Pressed);
}

void SStaticButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!rect().contains(event->position().toPoint())) {
        showState(Normal);
        event->ignore();
        return;
    }
    if (isEnabled()) {
        // A receiver may close or even destroy the box that holds this button.
        QPointer<SStaticButton> self(this);
        emit buttonClicked();
        if (!self)
            return;
    }
    showState(Hover);
    event->accept();
}

void SStaticButton::enterEvent(QEnterEvent* event)
{
    showState(Hover);
    emit enterSignal();
    QWidget::enterEvent(event);
}

void SStaticButton::leaveEvent(QEvent* event)
{
    showState(Normal);
    emit leaveSignal();
    QWidget::leaveEvent(event);
}

void SStaticButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_current);
}

void SStaticButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_count == 4) {
        m_current = m_states.at(Disabled);
        update();
    }
    QWidget::changeEvent(event);
}
