#pragma once

#include <QLoggingCategory>

// One logging category per subsystem of the front end, so that a run can be told what to say,
// e.g. QT_LOGGING_RULES="qzv.*.debug=false;qzv.engine.debug=true". The engine zv logs nothing
// through Qt.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // qzv.platform
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // qzv.store
Q_DECLARE_LOGGING_CATEGORY(lcEngine)   // qzv.engine
Q_DECLARE_LOGGING_CATEGORY(lcOnline)   // qzv.online
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)  // qzv.widgets
Q_DECLARE_LOGGING_CATEGORY(lcScreens)  // qzv.screens
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // qzv.app
