// A small file manager for the tests: owns org.freedesktop.FileManager1 on the
// session bus and prints every ShowItems call it receives as one line.
//   fake_filemanager [answer|error|silent]
// "error" answers every call with an error reply, "silent" never answers.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManager(QString mode) : m_mode(std::move(mode)) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        std::printf("ShowItems %s [%s]\n", qPrintable(uris.join(QLatin1Char(' '))), qPrintable(startupId));
        std::fflush(stdout);
        if (m_mode == QLatin1String("error"))
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
        else if (m_mode == QLatin1String("silent"))
            setDelayedReply(true); // and never reply
    }
    void ShowFolders(const QStringList&, const QString&) {}
    void ShowItemProperties(const QStringList&, const QString&) {}

private:
    QString m_mode;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("answer");
    FileManager manager(mode);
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
