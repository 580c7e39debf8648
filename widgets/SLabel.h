#pragma once

#include <QLabel>

// A label that reports left clicks and is restyled with a colour, a pixel size
// and a weight.
class SLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // Colour is any style-sheet colour ("white", "#156BBD"). The text is shown
    // only when the label was created without one.
    void setLabelStyle(const QString& colour, int pixelSize, const QString& text, bool bold);

    QString initialText() const { return m_initialText; }

    static constexpr const char* kDefaultStyle = "QLabel{color:white; font-size:12px;}";

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_initialText;
};
