#include "Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "qzv.platform")
Q_LOGGING_CATEGORY(lcStore, "qzv.store")
Q_LOGGING_CATEGORY(lcEngine, "qzv.engine")
Q_LOGGING_CATEGORY(lcOnline, "qzv.online")
Q_LOGGING_CATEGORY(lcWidgets, "qzv.widgets")
Q_LOGGING_CATEGORY(lcScreens, "qzv.screens")
Q_LOGGING_CATEGORY(lcApp, "qzv.app")
