#pragma once

#include <QProgressBar>

// The flat progress bar of the in-scan page; the style sheet gives it its
// colours through the object name "SProgressBar".
class SProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit SProgressBar(QWidget* parent = nullptr);
};
