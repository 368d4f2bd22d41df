// The rows of the performance table that a page sees, each beside its limit or its peer
// in the same run: a synchronous member call, a property read, request round trips,
// streamed parts, memory per pending request, one call with a large object and calls
// with a text of 1 KB, 100 KB and 10 MB in their argument.
//
// Every time is per operation (per part for streams). Under callgrind,
// `--instructions=ROW/SIDE[:COUNT]` runs one side COUNT times with instrumentation on
// and nothing else measured (scripts/bench reads the totals).

#include <benchmark/benchmark.h>

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>

#include <cstdio>
#include <cstring>
#include <memory>

#if __has_include(<valgrind/callgrind.h>)
#  include <valgrind/callgrind.h>
#  define BENCH_CALLGRIND 1
#endif

#include <hostapp/kcefviewmanager.h>
#include <hostapp/kcopilotmanagerstub.h>
#include <hostapp/kcoreapplication.h>
#include <sornavel/sornavelcontrol.h>

#include "kbenchhost.h"
#include "klimitclient.h"
#include "kpeerchannel.h"

namespace {

using bench::commonConfig;
using bench::Host;

constexpr int kStreamParts = 100;
constexpr int kLargeKeys = 16000;
constexpr int kPendingRequests = 100000;
// The web view every page of the bench is made for (bench::Host).
constexpr char kViewId[] = "bench_view";

QVariantMap largeMap()
{
    QVariantMap map;
    for (int i = 0; i < kLargeKeys; ++i)
        map.insert(QStringLiteral("key_%1").arg(i), QStringLiteral("value_%1").arg(i));
    return map;
}

[[noreturn]] void failed(const QString& what)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    std::exit(3);
}

// What the copilot service stand-in answers: preset lists stream, prompt lists never
// come, everything else gets its single built-in answer.
QJsonObject scenario(const QVariantMap& sceneConfig)
{
    QJsonArray parts;
    for (int i = 0; i < kStreamParts; ++i)
        parts.append(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("text"), QStringLiteral("part")}}}});
    return QJsonObject{
        {QStringLiteral("methods"),
         QJsonObject{{QStringLiteral("get_preset_q_list"), parts}, {QStringLiteral("get_prompt_tpl_list"), QJsonArray()}}},
        {QStringLiteral("common_config"), QJsonObject::fromVariantMap(commonConfig())},
        {QStringLiteral("scene_config"), QJsonObject::fromVariantMap(sceneConfig)}};
}

// The scene configuration a row's calls are answered: rows that measure the argument
// get a small one, so that the answer does not hide what the argument costs.
void answerScenesWith(const QVariantMap& sceneConfig)
{
    QString error;
    if (!sornavel::Service::instance().loadScenario(scenario(sceneConfig), &error))
        failed(QStringLiteral("scenario refused: %1").arg(error));
}

// The module's presentation of a map result.
QVariantMap answerOf(const QVariantMap& data)
{
    return {{QStringLiteral("success"), true}, {QStringLiteral("message"), QString()}, {QStringLiteral("data"), data}};
}

// A scene sign carrying one text of `units` characters.
QJSValue textObject(QJSEngine* engine, int units)
{
    QJSValue object = engine->newObject();
    object.setProperty(QStringLiteral("copilotSceneSign"), QStringLiteral("writer"));
    QString text(units, QChar('t'));
    for (int i = 0; i < units; i += 64)
        text[i] = QChar('a' + i / 64 % 26);
    object.setProperty(QStringLiteral("text"), text);
    return object;
}

QJSValue largeObject(QJSEngine* engine)
{
    QJSValue object = engine->newObject();
    object.setProperty(QStringLiteral("copilotSceneSign"), QStringLiteral("writer"));
    for (int i = 0; i < kLargeKeys; ++i)
        object.setProperty(QStringLiteral("key_%1").arg(i), QStringLiteral("value_%1").arg(i));
    return object;
}

QJSValue call(const QJSValue& function, const QJSValueList& arguments)
{
    const QJSValue value = QJSValue(function).call(arguments);
    if (value.isError())
        failed(orvlite::KQjsPage::describeError(value));
    return value;
}

// One side of a row: its page and workloads, closed when the benchmark is done with it.
struct Side
{
    orvlite::KQjsPage* page = nullptr;
    std::unique_ptr<bench::KPeer> peer;
    std::unique_ptr<bench::KLimitClient> limit;
    bench::Completion completion;
    QJSValue workloads;

    QJSValue completionObject()
    {
        QQmlEngine::setObjectOwnership(&completion, QQmlEngine::CppOwnership);
        return page->engine()->newQObject(&completion);
    }
    QJSValue workload(const char* name) const { return workloads.property(QLatin1String(name)); }

    ~Side()
    {
        workloads = QJSValue();
        if (peer)
            peer.reset();
        else if (page)
            Host::closePage(page);
    }
};
using SidePtr = std::shared_ptr<Side>;

SidePtr tessivane()
{
    auto side = std::make_shared<Side>();
    side->page = Host::instance().modulePage();
    side->workloads =
        Host::script(side->page, QStringLiteral("tessivane.js"), {side->completionObject(), QString::fromLatin1(kViewId)});
    return side;
}

SidePtr limit(const QVariantMap& sceneAnswer)
{
    auto side = std::make_shared<Side>();
    side->page = Host::instance().plainPage();
    side->limit = std::make_unique<bench::KLimitClient>(
        new bench::KLimitRequest(answerOf(commonConfig()), answerOf(sceneAnswer)));
    QQmlEngine::setObjectOwnership(side->limit.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(side->limit->request(), QQmlEngine::CppOwnership);
    QJSEngine* engine = side->page->engine();
    const QJSValue client = engine->newQObject(side->limit.get());
    engine->globalObject().setProperty(QStringLiteral("LimitIpcClient"), client);
    side->workloads = Host::script(side->page, QStringLiteral("limit.js"), {client});
    return side;
}

SidePtr limit()
{
    return limit(largeMap());
}

SidePtr peer()
{
    auto side = std::make_shared<Side>();
    side->peer = std::make_unique<bench::KPeer>(&side->completion);
    side->page = side->peer->page();
    side->workloads = side->peer->workloads();
    return side;
}

SidePtr callbacksOnly()
{
    auto side = std::make_shared<Side>();
    side->page = Host::instance().plainPage();
    side->workloads = Host::script(side->page, QStringLiteral("floor.js"));
    return side;
}

// The same answer from both sides, checked once before a row is timed.
void expectAnswer(const SidePtr& side, const QJSValue& answer, int dataKeys)
{
    const QVariantMap map = answer.toVariant().toMap();
    if (!map.value(QStringLiteral("success")).toBool()
        || map.value(QStringLiteral("data")).toMap().size() != dataKeys)
        failed(QStringLiteral("unexpected answer: %1").arg(answer.toString()));
    Q_UNUSED(side);
}

std::function<void(int)> calls(SidePtr side, const char* name, int expectedKeys)
{
    const QJSValue function = side->workload(name);
    expectAnswer(side, call(function, {1}), expectedKeys);
    return [side, function](int n) { call(function, {n}); };
}

std::function<void(int)> reads(SidePtr side)
{
    const QJSValue function = side->workload("property");
    if (!call(function, {1}).isObject())
        failed(QStringLiteral("the property read answered no object"));
    return [side, function](int n) { call(function, {n}); };
}

std::function<void(int)> roundTrips(SidePtr side)
{
    const QJSValue function = side->workload("roundTrips");
    return [side, function](int n) {
        call(function, {n});
        side->completion.wait();
        sornavel::Service::instance().clearRequests();
    };
}

// One operation is one part.
std::function<void(int)> streams(SidePtr side)
{
    const QJSValue function = side->workload("streams");
    return [side, function](int n) {
        call(function, {n / kStreamParts, kStreamParts});
        side->completion.wait();
        sornavel::Service::instance().clearRequests();
    };
}

std::function<void(int)> callsWith(SidePtr side, const QJSValue& object, int expectedKeys)
{
    const QJSValue function = side->workload("bigCall");
    expectAnswer(side, call(function, {object}), expectedKeys);
    return [side, function, object](int n) {
        for (int i = 0; i < n; ++i)
            call(function, {object});
    };
}

std::function<void(int)> largeCalls(SidePtr side)
{
    answerScenesWith(largeMap());
    return callsWith(side, largeObject(side->page->engine()), kLargeKeys);
}

// getCopilotSceneConfig with a text of `units` characters in its scene sign, answered
// the five keys of the common configuration on both sides.
std::function<void(int)> textCalls(SidePtr side, int units)
{
    answerScenesWith(commonConfig());
    return callsWith(side, textObject(side->page->engine(), units), commonConfig().size());
}

constexpr int kKilo = 1024;

// The host's copilot manager stand-in and a web view for the pages' copilots to bind to,
// set up on first use; they live as long as the application.
KCopilotManagerStub& copilotHost()
{
    static KCopilotManagerStub* manager = [] {
        KCoreApplication* app = KCoreApplication::coreInstance();
        auto* views = new KCefViewManager(app);
        views->createWebview(QString::fromLatin1(kViewId), QStringLiteral("bench_doc"));
        app->setWebviewManager(views);
        auto* stub = new KCopilotManagerStub(app);
        app->setCopilotManager(stub);
        return stub;
    }();
    return *manager;
}

// The deferred deletions of destroyed copilots, done.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A page keeping `live` copilots on the view; destroys them when the row is done.
struct LiveCopilots
{
    explicit LiveCopilots(int live) : side(tessivane())
    {
        copilotHost();
        call(side->workload("keepCopilots"), {live});
        drainEvents();
        copilotHost().clearCalls(); // the stand-in's test record is no part of a copilot
    }
    ~LiveCopilots()
    {
        call(side->workload("dropCopilots"), {});
        drainEvents();
        copilotHost().clearCalls();
    }
    SidePtr side;
};

// One operation: a copilot created on the view and destroyed, its deletion included, while
// `live` others live. The manager stand-in's record of calls (its test record) is emptied
// after each run.
std::function<void(int)> copilotChurn(int live)
{
    auto copilots = std::make_shared<LiveCopilots>(live);
    const QJSValue churn = copilots->side->workload("churnCopilots");
    return [copilots, churn](int n) {
        call(churn, {n});
        drainEvents();
        copilotHost().clearCalls();
    };
}

const int kRegistered[] = {
    bench::registerWorkload("call/tessivane", 100, [] { return calls(tessivane(), "call", 5); }),
    bench::registerWorkload("call/limit", 100, [] { return calls(limit(), "call", 5); }),
    bench::registerWorkload("property/tessivane", 100, [] { return reads(tessivane()); }),
    bench::registerWorkload("property/limit", 100, [] { return reads(limit()); }),
    bench::registerWorkload("roundtrip/tessivane", 20, [] { return roundTrips(tessivane()); }),
    bench::registerWorkload("roundtrip/peer", 20, [] { return roundTrips(peer()); }),
    bench::registerWorkload("stream_part/tessivane", kStreamParts, [] { return streams(tessivane()); }),
    bench::registerWorkload("stream_part/peer", kStreamParts, [] { return streams(peer()); }),
    bench::registerWorkload("object16k/tessivane", 1, [] { return largeCalls(tessivane()); }),
    bench::registerWorkload("object16k/limit", 1, [] { return largeCalls(limit()); }),
    bench::registerWorkload("copilot/live100", 100, [] { return copilotChurn(100); }),
    bench::registerWorkload("copilot/live1000", 100, [] { return copilotChurn(1000); }),
    bench::registerWorkload("copilot/live10000", 100, [] { return copilotChurn(10000); }),
    bench::registerWorkload("text1k/tessivane", 100, [] { return textCalls(tessivane(), kKilo); }),
    bench::registerWorkload("text1k/limit", 100, [] { return textCalls(limit(commonConfig()), kKilo); }),
    bench::registerWorkload("text100k/tessivane", 10, [] { return textCalls(tessivane(), 100 * kKilo); }),
    bench::registerWorkload("text100k/limit", 10, [] { return textCalls(limit(commonConfig()), 100 * kKilo); }),
    bench::registerWorkload("text10m/tessivane", 1, [] { return textCalls(tessivane(), 10 * kKilo * kKilo); }),
    bench::registerWorkload("text10m/limit", 1, [] { return textCalls(limit(commonConfig()), 10 * kKilo * kKilo); }),
};

// Resident memory that kPendingRequests requests add while they wait, per request. The
// copilot service stand-in's own list of received requests (its test record) is emptied
// after every thousand: it is no part of what a client holds, and a record of all of them
// emptied at the end would leave its holes in the heap behind. Each side is read in a
// process of its own (scripts/bench): a side read after another reuses the heap the
// other freed.
constexpr int kPendChunk = 1000;

// What a memory row runs: n requests left waiting, and the settling before a reading.
struct Pending
{
    std::function<void(int n)> pend;
    std::function<void()> settle;
};

void pendingMemory(benchmark::State& state, const std::function<Pending()>& make)
{
    for (auto _ : state) {
        const Pending side = make();
        const auto pendAll = [&side](int n) {
            for (int done = 0; done < n; done += kPendChunk) {
                side.pend(qMin(kPendChunk, n - done));
                sornavel::Service::instance().clearRequests();
            }
            side.settle();
        };
        pendAll(kPendChunk); // first use of every path, outside the reading
        const qint64 before = bench::residentBytes();
        pendAll(kPendingRequests);
        const qint64 after = bench::residentBytes();
        state.counters["bytes_per_request"] = double(after - before) / kPendingRequests;
    }
}

// Resident memory per live copilot, with 10 000 of them on the page's view.
constexpr int kLiveCopilots = 10000;

void copilotMemory(benchmark::State& state)
{
    for (auto _ : state) {
        { LiveCopilots warm(100); } // first use of every path, outside the reading
        bench::settle(nullptr);
        const qint64 before = bench::residentBytes();
        LiveCopilots copilots(kLiveCopilots);
        bench::settle(copilots.side->page);
        const qint64 after = bench::residentBytes();
        state.counters["bytes_per_copilot"] = double(after - before) / kLiveCopilots;
    }
}

// A page side: its workload "pend" sends n requests that are never answered.
std::function<Pending()> pagePend(SidePtr (*make)())
{
    return [make] {
        SidePtr side = make();
        const QJSValue pend = side->workload("pend");
        return Pending{[side, pend](int n) { call(pend, {n}); }, [side] { bench::settle(side->page); }};
    };
}

// The copilot client library stand-in alone: the tessivane side's requests (the same
// record, member and slot) sent straight to a channel of its own and their task ids
// dropped, so that what stays is what the stand-in keeps to answer them.
Pending standinPend()
{
    struct Client
    {
        QObject receiver;
        ICopilotRequestChannel* channel = sornavel::Service::instance().createRequestChannel();
        mirelo::VIraduzuIpcArg arg{QStringLiteral("get_prompt_tpl_list"),
                                   {{QStringLiteral("data"), QStringLiteral("{\"scene\":\"writer\"}")},
                                    {QStringLiteral("source"), QStringLiteral("bench")},
                                    {QStringLiteral("ext"), QVariant(QJsonObject())}}};
        ~Client() { sornavel::Service::instance().destroyChannel(channel); }
    };
    auto client = std::make_shared<Client>();
    const auto pend = [client](int n) {
        for (int i = 0; i < n; ++i) {
            const QString taskId =
                client->channel->asyncCall(QStringLiteral("copilotIpcCall"),
                                           QGenericArgument("const mirelo::VIraduzuIpcArg&", &client->arg),
                                           &client->receiver, QStringLiteral("onHandleResponseResult"));
            if (taskId.isEmpty())
                failed(QStringLiteral("the stand-in refused a request"));
        }
    };
    return Pending{pend, [] { bench::settle(nullptr); }};
}

int countInstructions(const char* workload)
{
    QString name = QString::fromUtf8(workload);
    int count = 0;
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        count = name.mid(colon + 1).toInt();
        name.truncate(colon);
    }
    for (const bench::Workload& w : bench::workloads()) {
        if (QString::fromStdString(w.name) != name)
            continue;
        const int n = count > 0 ? (count + w.batch - 1) / w.batch * w.batch : w.batch * 10;
        auto run = w.prepare();
        run(w.batch); // warm: first use of every path is not the steady cost
#ifdef BENCH_CALLGRIND
        CALLGRIND_START_INSTRUMENTATION;
        run(n);
        CALLGRIND_STOP_INSTRUMENTATION;
#else
        run(n);
#endif
        std::printf("%s %d\n", qPrintable(name), n);
        return 0;
    }
    std::fprintf(stderr, "bench: no workload %s\n", qPrintable(name));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static orvlite::KQjsCore core;
    KCoreApplication app(argc, argv);
    QString error;
    if (!sornavel::Service::instance().loadScenario(scenario(largeMap()), &error)) {
        std::fprintf(stderr, "bench: scenario refused: %s\n", qPrintable(error));
        return 2;
    }
    Host host(core);
    Q_UNUSED(kRegistered);

    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--instructions=", 15) == 0)
            return countInstructions(argv[i] + 15);
    }

    for (const bench::Workload& w : bench::workloads()) {
        benchmark::RegisterBenchmark(w.name.c_str(), [&w](benchmark::State& state) {
            auto run = w.prepare();
            run(w.batch); // warm, outside the timing
            while (state.KeepRunningBatch(w.batch))
                run(w.batch);
        })->UseRealTime();
    }
    benchmark::RegisterBenchmark("pending_memory/tessivane", pendingMemory, pagePend(&tessivane))->Iterations(1);
    benchmark::RegisterBenchmark("pending_memory/standin", pendingMemory, standinPend)->Iterations(1);
    benchmark::RegisterBenchmark("pending_memory/peer", pendingMemory, pagePend(&peer))->Iterations(1);
    benchmark::RegisterBenchmark("pending_memory/floor", pendingMemory, pagePend(&callbacksOnly))->Iterations(1);
    benchmark::RegisterBenchmark("copilot_memory/live10000", copilotMemory)->Iterations(1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
