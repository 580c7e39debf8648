#include "AboutPage.h"

#include "EngineProcess.h"
#include "SLabel.h"

#include <QProcess>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

AboutPage::AboutPage(const QString& qzvVersion, QWidget* parent)
    : MenuPage(tr("about"), QSize(420, 220), parent)
{
    setObjectName("aboutPage");
    auto* product = new SLabel(QString(), body());
    product->setObjectName("productLabel");
    product->setLabelStyle("black", 16, tr("Zorvel Webshell"), true);
    m_qzvVersion = new SLabel(QString(), body());
    m_qzvVersion->setObjectName("qzvVersionLabel");
    m_qzvVersion->setLabelStyle("black", 13, tr("version: %1").arg(qzvVersion), false);
    m_engineVersion = new SLabel(QString(), body());
    m_engineVersion->setObjectName("engineVersionLabel");
    m_engineVersion->setLabelStyle("black", 13, QString(), false);
    m_rulesVersion = new SLabel(QString(), body());
    m_rulesVersion->setObjectName("rulesVersionLabel");
    m_rulesVersion->setLabelStyle("black", 13, QString(), false);
    for (SLabel* label : {m_engineVersion, m_rulesVersion})
        label->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(30, 15, 30, 25);
    layout->setSpacing(10);
    layout->addWidget(product);
    layout->addWidget(m_qzvVersion);
    layout->addWidget(m_engineVersion);
    layout->addWidget(m_rulesVersion);
    layout->addStretch();

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(kEngineTimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_engine)
            m_engine->kill();
    });
    showEngineVersion({tr("reading..."), tr("reading...")});
}

AboutPage::~AboutPage()
{
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->kill();
        m_engine->waitForFinished(5000);
    }
}

AboutPage::EngineVersion AboutPage::parseEngineOutput(const QByteArray& output)
{
    EngineVersion version;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    version.engine = lines.value(0).trimmed();
    static const QRegularExpression rules(QStringLiteral("^rules?\\s*[:\\s]\\s*(\\S.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = rules.match(line.trimmed());
        if (match.hasMatch()) {
            version.rules = match.captured(1).trimmed();
            break;
        }
    }
    return version;
}

void AboutPage::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        queryEngine();
    MenuPage::showEvent(event);
}

void AboutPage::queryEngine()
{
    if (m_engine)
        return; // the last question is still open
    showEngineVersion({tr("reading..."), tr("reading...")});
    m_engine = new QProcess(this);
    m_engine->setWorkingDirectory(EngineProcess::workingDirectory());
    m_engine->setStandardErrorFile(QProcess::nullDevice());
    QProcess* engine = m_engine;
    const auto done = [this, engine] {
        if (engine != m_engine)
            return;
        m_timeout->stop();
        const bool ok = engine->exitStatus() == QProcess::NormalExit && engine->exitCode() == 0;
        EngineVersion version = parseEngineOutput(ok ? engine->readAllStandardOutput() : QByteArray());
        if (version.engine.isEmpty())
            version = {tr("unavailable"), tr("unavailable")};
        else if (version.rules.isEmpty())
            version.rules = tr("%1 (built into the engine)").arg(version.engine);
        showEngineVersion(version);
        m_engine = nullptr;
        engine->deleteLater();
    };
    connect(engine, &QProcess::finished, this, done);
    connect(engine, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        // A program that never started reports no finish.
        if (error == QProcess::FailedToStart)
            done();
    });
    m_timeout->start();
    engine->start(EngineProcess::programPath(), {QStringLiteral("version")}, QIODevice::ReadOnly);
}

void AboutPage::showEngineVersion(const EngineVersion& version)
{
    m_engineVersion->setText(tr("engine version: %1").arg(version.engine));
    m_rulesVersion->setText(tr("rules version: %1").arg(version.rules));
}
