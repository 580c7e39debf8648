#pragma once

#include "MenuPage.h"

class QProcess;
class QTimer;
class SLabel;

// "关于": the version of qzv, and what the installed engine says of itself (`zv version`):
// its version and the version of its rules. The rules are compiled into the engine, so unless
// the engine names a rules version of its own, theirs is the engine's.
class AboutPage : public MenuPage
{
    Q_OBJECT
public:
    explicit AboutPage(const QString& qzvVersion, QWidget* parent = nullptr);
    ~AboutPage() override;

    struct EngineVersion
    {
        QString engine; // the first line; empty when the engine told nothing
        QString rules;  // a line "rules <version>" or "rules: <version>", when there is one
    };
    static EngineVersion parseEngineOutput(const QByteArray& output);

    // How long the engine may take to answer.
    static constexpr int kEngineTimeoutMs = 30000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Asks the engine again: it may have been replaced since the page was last shown.
    void queryEngine();
    void showEngineVersion(const EngineVersion& version);

    QProcess* m_engine = nullptr;
    QTimer* m_timeout = nullptr;
    SLabel* m_qzvVersion = nullptr;
    SLabel* m_engineVersion = nullptr;
    SLabel* m_rulesVersion = nullptr;
};
