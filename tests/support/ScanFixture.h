#pragma once

// Shared by the scan tests: a temporary application directory with the stand-in engine (or the
// bundled zv) installed under the engine's name, and a recorder of the scan thread's signals.

#include "AppDir.h"
#include "FileNames.h"
#include "StandInEngine.h"
#include "TWebShellItem.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class AppDirFixture
{
public:
    AppDirFixture()
    {
        QVERIFY(m_dir.isValid());
        AppDir::setPathForTesting(m_dir.path());
    }
    ~AppDirFixture() { AppDir::setPathForTesting(QString()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString enginePath() const { return file(QString::fromLatin1(FileNames::kProgram)); }

    // Installs the stand-in engine with the given script (one command a line, see standin_engine.cpp).
    bool installFakeEngine(const QStringList& script) const
    {
        return installStandInEngine(path(), script.join('\n').toUtf8());
    }

    bool writeScript(const QStringList& script) const
    {
        return writeStandInScript(path(), script.join('\n').toUtf8());
    }

    // The arguments the stand-in engine was started with.
    QStringList engineArguments() const { return standInArguments(path()); }

private:
    QTemporaryDir m_dir;
};
