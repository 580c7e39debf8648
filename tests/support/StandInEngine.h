#pragma once

// A stand-in engine for the report tests: a shell script named like the engine
// in a temporary application directory. It records its arguments, one a line,
// in args.txt, then runs the given script body ($3 the type, $5 the name).
#include "EngineContract.h"

#include <QDir>
#include <QFile>
#include <QStringList>

inline bool installStandInEngine(const QString& appDir, const QByteArray& body)
{
    QFile engine(QDir(appDir).filePath(QString::fromLatin1(EngineContract::kProgram)));
    if (!engine.open(QIODevice::WriteOnly))
        return false;
    engine.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n" + body);
    engine.close();
    return engine.setPermissions(engine.permissions() | QFileDevice::ExeOwner);
}

inline QStringList standInArguments(const QString& appDir)
{
    QFile args(QDir(appDir).filePath(QStringLiteral("args.txt")));
    if (!args.open(QIODevice::ReadOnly))
        return {QStringLiteral("<engine not run>")};
    return QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
