#include "SProgressBar.h"

SProgressBar::SProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setObjectName("SProgressBar");
    setTextVisible(false);
    setFixedSize(495, 7);
}
