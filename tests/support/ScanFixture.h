#pragma once

// Shared by the scan tests: a temporary application directory with the stand-in engine (or the
// bundled zv) installed under the engine's name, and a recorder of the scan thread's signals.

#include "AppDir.h"
#include "EngineContract.h"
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
    QString enginePath() const { return file(QString::fromLatin1(EngineContract::kProgram)); }

    // Installs the stand-in engine with the given script (one command a line, see fakezv.cpp).
    bool installFakeEngine(const QStringList& script) const
    {
        QFile::remove(enginePath());
        if (!QFile::copy(QStringLiteral(FAKEZV_PATH), enginePath()))
            return false;
        QFile::setPermissions(enginePath(), QFile::permissions(enginePath()) | QFile::ExeOwner);
        return writeScript(script);
    }

    bool writeScript(const QStringList& script) const
    {
        QFile file(this->file("fakezv.script"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(script.join('\n').toUtf8() + '\n');
        return true;
    }

    // The arguments the stand-in engine was started with.
    QStringList engineArguments() const
    {
        QFile file(this->file("fakezv.args"));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no fakezv.args>")};
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

private:
    QTemporaryDir m_dir;
};
