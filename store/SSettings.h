#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The settings file qzv.conf in the application directory (INI format). Used as a short-lived
// local object: open, read or write, release; releasing it writes pending changes.
class SSettings : public QSettings
{
public:
    explicit SSettings(const QString& fileName);

    // The value as text; an absent key yields an empty text.
    QString getValue(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    // qzv.conf beside the program (AppDir::path()).
    static QString defaultFileName();
};
