#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>

// A dotted version: major.minor.patch.build, each 0 unless given.
struct VersionNumber
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t build = 0;
};

// Once per start of the window program: asks the engine for the installed
// version and our version service for the newest one, and reports the download
// link when the service offers a newer version. Every failure simply means no
// report. Destroying the object stops a pending check quickly.
class AsyncLoadVersion : public QThread
{
    Q_OBJECT

public:
    // Total limit of the request to the version service.
    static constexpr int kRequestTimeoutMs = 15000;
    // How long the engine's version command may take.
    static constexpr int kEngineTimeoutMs = 30000;

    explicit AsyncLoadVersion(QObject* parent = nullptr);
    ~AsyncLoadVersion() override;

    // The http or https link of a newer version, or an empty string when there
    // is none or anything failed. Runs on the calling thread; gives up early
    // when the thread is asked to stop (requestInterruption()).
    QString checkNewVersion();

    // Splits on "." and reads the first four parts as base-10 numbers; a part
    // that is not a number counts 0, missing parts stay 0, further parts are
    // ignored.
    static void parseVersion(const QString& text, VersionNumber& out);
    // True when both majors are positive and local < online, component by component.
    static bool isNewer(const VersionNumber& local, const VersionNumber& online);
    // The installed version in the engine's output: the first "x.y.z", whole.
    static QString localVersionFrom(const QByteArray& engineOutput);
    // A link we are willing to show and open: absolute http or https with a host.
    static bool isAcceptableLink(const QString& link);

    // Runs "zv version" in the application directory and returns its standard
    // output. Waits at most timeoutMs; stops early (killing the engine) when
    // `cancelled` turns true. exitCode gets the engine's exit code, -1 if none.
    static QByteArray readEngineVersionOutput(int timeoutMs, const std::function<bool()>& cancelled = {},
                                              int* exitCode = nullptr);

    // Other limits for tests of a service or an engine that never answers.
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    int requestTimeoutMs() const { return m_requestTimeoutMs; }
    void setEngineTimeoutMs(int ms) { m_engineTimeoutMs = ms; }
    int engineTimeoutMs() const { return m_engineTimeoutMs; }

signals:
    void hasNewVersion(const QString& url);

protected:
    void run() override;

private:
    int m_requestTimeoutMs = kRequestTimeoutMs;
    int m_engineTimeoutMs = kEngineTimeoutMs;
};
