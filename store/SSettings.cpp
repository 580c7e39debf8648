/*
 * A thin INI-format QSettings wrapper whose reads return text and whose default file is qzv.conf
 * in AppDir::path().
 */
#include "SSettings.h"

#include "AppDir.h"

SSettings::SSettings(const QString& fileName) : QSettings(fileName, QSettings::IniFormat) {}

QString SSettings::getValue(const QString& key) const
{
    return QSettings::value(key, QVariant()).toString();
}

void SSettings::setValue(const QString& key, const QVariant& value)
{
    QSettings::setValue(key, value);
}

QString SSettings::defaultFileName()
{
    return AppDir::path() + "/qzv.conf";
}
