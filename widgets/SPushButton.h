#pragma once

#include <QPushButton>

// A push button drawn from state pictures of one image stem: stem + "_normal",
// "_hover", "_pressed", "_disabled" (fewer for smaller state counts).
class SPushButton : public QPushButton
{
    Q_OBJECT
public:
    SPushButton(const QString& imageStem, int stateCount, QWidget* parent = nullptr);

    QString imageStem() const { return m_stem; }

    // The style sheet for a stem and state count; empty for an unknown count.
    static QString styleFor(const QString& imageStem, int stateCount);

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_stem;
};
