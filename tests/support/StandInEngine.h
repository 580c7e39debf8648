#pragma once

// The stand-in engine (standin_engine.cpp) installed under the engine's name in an application
// directory, with the script it runs (one command a line, see standin_engine.cpp), and what it
// recorded there.
#include "FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Replaces the script of the stand-in engine installed in appDir.
inline bool writeStandInScript(const QString& appDir, const QByteArray& script)
{
    QFile file(QDir(appDir).filePath(QStringLiteral("standin.script")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(script.endsWith('\n') ? script : script + '\n') >= script.size();
}

// Copies the stand-in program into appDir as the engine, running the given script.
inline bool installStandInEngine(const QString& appDir, const QByteArray& script)
{
    const QString engine = QDir(appDir).filePath(QString::fromLatin1(FileNames::kProgram));
    QFile::remove(engine);
    if (!QFile::copy(QStringLiteral(STANDIN_ENGINE), engine) ||
        !QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner))
        return false;
    return writeStandInScript(appDir, script);
}

// The arguments the stand-in engine was last started with in appDir.
inline QStringList standInArguments(const QString& appDir)
{
    QFile file(QDir(appDir).filePath(QStringLiteral("standin.args")));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<engine not run>")};
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast(); // after the last NUL
    return arguments;
}

// A temporary application directory of its own with the stand-in engine in it.
class StandInEngine
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString enginePath() const { return m_dir.filePath(QString::fromLatin1(FileNames::kProgram)); }

    // Asked for its version, the engine prints `output` exactly, then exits 0 (any other command: 2).
    bool printing(const QByteArray& output)
    {
        QFile out(m_dir.filePath(QStringLiteral("version.out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size())
            return false;
        out.close();
        return script("unless $1 version exit 2\ncat " + QFile::encodeName(out.fileName()) + "\n");
    }

    // The engine runs the given script.
    bool script(const QByteArray& text) { return installStandInEngine(path(), text); }

    void remove() { QFile::remove(enginePath()); }

private:
    QTemporaryDir m_dir;
};
