#pragma once

// What the in-process benchmarks stand on: the host's JavaScript core on Qt's engine,
// with the module loaded through its entry the way tessivane-host loads it, pages made
// on that core, and the workload scripts of bench/pages.

#include <QJSValue>
#include <QLibrary>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

#include <orvlite/jsextension.h>
#include <orvlite/qjscore.h>

namespace bench {

// Loads the module the way tessivane-host does (exits the program when it cannot).
JSExtensionRegisterFunc loadModule(QLibrary& library);
// The root members a host page has as globals.
QStringList moduleGlobals();
// What the copilot service stand-in answers for the common configuration.
QVariantMap commonConfig();

class Host
{
public:
    // Made by main before any benchmark runs, on a core that outlives the application
    // (event objects keep the dispatchers it hands out until the process ends).
    explicit Host(orvlite::KQjsCore& core);
    ~Host();
    static Host& instance();

    orvlite::KQjsCore& core() { return m_core; }
    // A page whose globals are the module's root members, as a host page has them.
    orvlite::KQjsPage* modulePage();
    // A page on the same kind of engine without the module (limit and peer pages).
    orvlite::KQjsPage* plainPage();
    static void closePage(orvlite::KQjsPage* page);

    // Evaluates a workload script of bench/pages (its value is a function) and calls it.
    static QJSValue script(orvlite::KQjsPage* page, const QString& name, const QJSValueList& arguments = {});

private:
    orvlite::KQjsCore& m_core;
    QLibrary m_module;
    JSExtensionRegisterFunc m_register = nullptr;
};

// Ends a wait for a page's asynchronous work: the page calls done().
class Completion : public QObject
{
    Q_OBJECT
public:
    // Runs the event loop until done() was called `count` times since the last wait.
    void wait(int count = 1);
    Q_INVOKABLE void done() { ++m_done; }
    // A workload that got wrong answers ends the run: its figures would mean nothing.
    Q_INVOKABLE void fail(const QString& reason);

private:
    int m_done = 0;
};

// Resident memory of the process in bytes.
qint64 residentBytes();
// Collects the page's garbage (when there is a page) and gives free heap back, before a
// memory reading.
void settle(orvlite::KQjsPage* page);

// One side of a table row: prepared once, then run n operations at a time. Google
// Benchmark times it; under callgrind main counts its instructions instead.
struct Workload
{
    std::string name;       // "row/side"
    int batch;              // operations per run
    std::function<std::function<void(int n)>()> prepare;
};
std::vector<Workload>& workloads();
int registerWorkload(const char* name, int batch, std::function<std::function<void(int n)>()> prepare);

} // namespace bench
