#pragma once

#include <QLibrary>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

#include <orvlite/qjscore.h>

#include "khostoptions.h"
#include "khosttrace.h"
#include "kscenario.h"
#include "kwatchdog.h"

class KPageRun;

// The host program: loads the module, sets up the simulated host from the scenario, runs
// one web view per page and answers the process's exit status.
class KHostProgram : public QObject
{
    Q_OBJECT
public:
    KHostProgram(orvlite::KQjsCore& core, const KHostOptions& options);
    ~KHostProgram() override;

    // Runs every page to its end; answers the exit status.
    int run();

    orvlite::KQjsCore& core() { return m_core; }
    KScenario& scenario() { return *m_scenario; }
    // The trace, when --trace asked for one; null otherwise.
    KHostTrace* trace() { return m_options.traceFile.isEmpty() ? nullptr : &m_trace; }
    KWatchdog& watchdog() { return m_watchdog; }
    const QStringList& rootMemberNames() const { return m_rootMembers; }
    void closeView(const QString& viewId);

private:
    bool loadModule(QString* error);
    void startPage(int index);
    void pageEnded();
    void shutdown();

    orvlite::KQjsCore& m_core;
    KHostOptions m_options;
    QStringList m_rootMembers;
    std::unique_ptr<KScenario> m_scenario;
    KWatchdog m_watchdog;
    KHostTrace m_trace;
    QLibrary m_module;
    JSExtensionRegisterFunc m_register = nullptr;
    QList<KPageRun*> m_pages;
    int m_nextPage = 0;
    // The module's log on stderr (--log -), a sink of the host's logger.
    int m_logSink = 0;
};
