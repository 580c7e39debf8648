#pragma once

#include <QWidget>

// A frameless top-level window that the user drags by its top band (the
// upper 100 pixels).
class SWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SWidget(QWidget* parent = nullptr);

    // Presses lower than this, in the widget's own coordinates, start no drag.
    static constexpr int kDragBand = 100;

protected:
    void showEvent(QShowEvent* event) override;
};
