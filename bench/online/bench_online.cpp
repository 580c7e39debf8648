// Figures of the online services:
//  - how long closing the main window takes while the version service has not
//    answered (the check is aborted), side by side with one whole check
//    against a service that answers at once;
//  - the pattern search on a typical engine output, side by side with
//    QRegularExpression doing the same search.
#include "AppDir.h"
#include "AsyncLoadVersion.h"
#include "HttpsTestServer.h"
#include "RegexExtractor.h"
#include "ServiceConfig.h"
#include "StandInEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    StandInEngine engine;
    HttpsTestServer server;
    if (!engine.isValid() || !engine.printing("zv 2.1.9\n0123456789abcdef0123456789abcdef\n") ||
        !server.start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    AppDir::setPathForTesting(engine.path());
    qputenv(ServiceConfig::kServiceUrlVariable, server.baseUrl().toString().toUtf8());
    qputenv(ServiceConfig::kServiceCaVariable, HttpsTestServer::caFile().toLocal8Bit());
    qSetMessagePattern("%{if-warning}%{message}%{endif}");

    const int runs = 15;
    std::vector<double> whole;
    std::vector<double> closing;
    server.setResponse(200, R"({"ri-va": {"app": "2.1.10", "url": "https://dl.zorvel.example/"}})");
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        AsyncLoadVersion check;
        check.checkNewVersion();
        whole.push_back(timer.nsecsElapsed() / 1e6);
    }
    server.setSilent(true);
    for (int i = 0; i < runs; ++i) {
        const int before = server.requestCount();
        auto check = std::make_unique<AsyncLoadVersion>();
        check->start();
        server.waitForRequests(before + 1, 30000);
        QElapsedTimer timer;
        timer.start();
        check.reset();
        closing.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("version check, whole check (answering service): median %.1f ms over %d runs\n",
                median(whole), runs);
    std::printf("version check, closing during a pending request:  median %.1f ms over %d runs "
                "(limit %d ms; ratio to a whole check %.2f)\n",
                median(closing), runs, AsyncLoadVersion::kRequestTimeoutMs, median(closing) / median(whole));

    const std::string output = "zv engine 2.1.15 (linux x86_64)\r\n"
                               "machine 0123456789abcdef0123456789abcdef01234567\r\n";
    const int calls = 20000;
    QElapsedTimer timer;
    timer.start();
    size_t sink = 0;
    for (int i = 0; i < calls; ++i)
        sink += RegexExtractor().extract("([a-z0-9]{32})", output).size();
    const double ours = timer.nsecsElapsed() / 1e3 / calls;
    const QString text = QString::fromStdString(output);
    timer.restart();
    for (int i = 0; i < calls; ++i)
        sink += QRegularExpression(QStringLiteral("([a-z0-9]{32})")).match(text).captured(0).size();
    const double baseline = timer.nsecsElapsed() / 1e3 / calls;
    std::printf("pattern search, compile + first match: RegexExtractor %.2f us, QRegularExpression %.2f us "
                "(ratio %.2f) [%zu]\n",
                ours, baseline, ours / baseline, sink);
    return 0;
}
