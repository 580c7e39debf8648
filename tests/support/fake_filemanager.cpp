// A small file manager for the tests: owns org.freedesktop.FileManager1 on the
// session bus and prints every ShowItems call it receives as one line.
//   fake_filemanager [answer|error|silent] [record-file]
// "error" answers every call with an error reply, "silent" never answers. With
// a record file the lines are appended there too (a file manager started by
// the bus has no one reading its output).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    FileManager(QString mode, QString record) : m_mode(std::move(mode)), m_record(std::move(record)) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        const QByteArray line =
            "ShowItems " + uris.join(QLatin1Char(' ')).toUtf8() + " [" + startupId.toUtf8() + "]\n";
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
        if (!m_record.isEmpty()) {
            QFile record(m_record);
            if (record.open(QIODevice::WriteOnly | QIODevice::Append))
                record.write(line);
        }
        if (m_mode == QLatin1String("error"))
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
        else if (m_mode == QLatin1String("silent"))
            setDelayedReply(true); // and never reply
    }
    void ShowFolders(const QStringList&, const QString&) {}
    void ShowItemProperties(const QStringList&, const QString&) {}

private:
    QString m_mode;
    QString m_record;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("answer");
    FileManager manager(mode, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "cannot own the file manager name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_filemanager.moc"
