#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "EngineContract.h"

// A temporary application directory whose engine is a shell script printing
// whatever the test put into version.out (or doing what the test scripted).
class EngineStandIn
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString enginePath() const { return m_dir.filePath(QLatin1String(EngineContract::kProgram)); }

    // The engine prints `output` exactly, then exits 0.
    bool printing(const QByteArray& output)
    {
        QFile out(m_dir.filePath(QStringLiteral("version.out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size())
            return false;
        out.close();
        return script("#!/bin/sh\n[ \"$1\" = version ] || exit 2\ncat \"$(dirname \"$0\")/version.out\"\n");
    }

    // The engine runs the given shell script.
    bool script(const QByteArray& text)
    {
        QFile engine(enginePath());
        if (!engine.open(QIODevice::WriteOnly) || engine.write(text) != text.size())
            return false;
        engine.close();
        return engine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void remove() { QFile::remove(enginePath()); }

private:
    QTemporaryDir m_dir;
};
