#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class SLabel;

// A button that cuts its state pictures (normal, hover, pressed, disabled) out
// of one horizontal picture strip and paints them itself, with a centred text.
class SStaticButton : public QWidget
{
    Q_OBJECT
public:
    SStaticButton(const QString& stripPath, int stateCount, QWidget* parent = nullptr);

    void setButtonText(const QString& text, const QString& colour, int pixelSize, bool underline);

    enum State
    {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Disabled = 3
    };

    // For tests and renderings: the picture shown now, the state pictures.
    QPixmap currentPixmap() const { return m_current; }
    QList<QPixmap> statePixmaps() const { return m_states; }
    int stateCount() const { return m_count; }
    SLabel* textLabel() const { return m_label; }

signals:
    void buttonClicked();
    void enterSignal();
    void leaveSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Shows the picture of an active state (enabled, more than one picture), or
    // the disabled picture of a four-state button.
    void showState(State active);

    QPixmap m_current;
    QList<QPixmap> m_states;
    int m_count = 1;
    SLabel* m_label = nullptr;
};
