#pragma once

#include <QString>
#include <QThread>

// Has the engine write a report of the results in data.db, off the user
// interface thread. One object serves every export of the export dialog.
class AsyncDoReport : public QThread
{
    Q_OBJECT

public:
    enum ReportFormat
    {
        Pdf = 0,
        Doc = 1,
        Csv = 2
    };

    // How long one engine run may take before it is ended and counted failed.
    static constexpr int kDefaultWaitMs = 30000;

    explicit AsyncDoReport(QObject* parent = nullptr);
    ~AsyncDoReport() override;

    // The format and the output name without extension (relative names lie in
    // the application directory). Not while a run is under way.
    void setParams(int format, const QString& outputPath);

    void setWaitLimit(int ms) { m_waitMs = ms; }

    // ".pdf", ".doc" or ".csv"; empty for an unknown format.
    static QString extension(int format);

    // The file the engine is asked to write: the output name with the
    // format's extension, relative names resolved against the application
    // directory.
    QString reportFile() const;

    // After a failed run: why, for the debug log and the failure box.
    QString failureReason() const { return m_failure; }

    // After the engine itself refused: its short reason (the text before the
    // first ":" of its last line), for the user. Empty for any other failure.
    QString engineReason() const { return m_engineReason; }

signals:
    // True only when the engine ended with code 0 and the report file exists.
    void reportDone(bool success);

protected:
    void run() override;

private:
    int m_format = Pdf;
    QString m_outputPath;
    int m_waitMs = kDefaultWaitMs;
    QString m_failure;
    QString m_engineReason;
};
