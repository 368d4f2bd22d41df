// What one page call costs in the framework: member resolution, routing with argument
// reading, and the JSON values that carry results.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>
#include <orvlite/kxloggerlite.h>

#include "host/kailog.h"
#include "jsobject/kjcextendjsobj.h"
#include "jsobject/kjsonvalue.h"
#include "recordingcore.h"

namespace {

// Copies the argument's data member into task_id of a new answer, so a timed call covers argument
// reading and result building. A missing argument or member gives an empty string and still
// reports success.
int echoHandler(IJSExtentionObject*, const JSCallContext*, JSApiArguments* arguments, KJSVariant* result,
                KJSVariant*)
{
    KComPtr<IJSONValue> json = kjs::readJson(arguments, 0);
    const QString data = json ? json->getString(QStringLiteral("data"), QString()) : QString();
    KComPtr<KJSONValue> answer(new KJSONValue);
    answer->setString(QStringLiteral("task_id"), data);
    kjs::setSuccess(result, answer.get());
    return 0;
}

class KJObjBench : public KJCExtendJsObj<KJObjBench>
{
public:
    static KJSMemberList members()
    {
        return {kjs::method(L"echo", kjs::kAsyncMethodFlags, KJSHostObject, &echoHandler,
                            {kjs::jsonParam(L"{data}"), kjs::callbackParam()})};
    }
};

RecordingCore& core()
{
    // The static is filled once, so the repeated runs Google Benchmark makes of a function share
    // one registered core. It is never deleted, which keeps the registered pointer valid until the
    // process ends.
    static RecordingCore* c = [] {
        auto* made = new RecordingCore;
        orvlite::SetORVJSCore(made);
        return made;
    }();
    return *c;
}

void BM_ResolveMember(benchmark::State& state)
{
    core();
    KJObjBench* object = kjs::processObject<KJObjBench>();
    const QString name = QStringLiteral("echo");
    for (auto _ : state)
        benchmark::DoNotOptimize(object->resolveMember(nullptr, name));
}
BENCHMARK(BM_ResolveMember);

void BM_CallMethod(benchmark::State& state)
{
    core();
    KJObjBench* object = kjs::processObject<KJObjBench>();
    // Resolved once outside the loop, so that the loop times the call by id without the name
    // lookup that BM_ResolveMember measures.
    const int id = object->resolveMember(nullptr, QStringLiteral("echo"));
    IJSONValue* argument = nullptr;
    KJSApiUtil::variantMapToV8JsonValue({{QStringLiteral("data"), QStringLiteral("payload")}}, &argument);
    KJSVariant items[2] = {KJSVariant::fromUnknown(argument), KJSVariant()};
    // Gives up this function's own reference only after items[0] has been made from the pointer;
    // from here on the variant holds the argument for the loop.
    argument->Release();
    JSApiArguments arguments{2, items};
    JSCallContext context{1, 0, 1};
    for (auto _ : state) {
        KJSVariant result, host, error;
        benchmark::DoNotOptimize(object->callMethod(&context, id, &arguments, &result, &host, &error));
    }
}
BENCHMARK(BM_CallMethod);

void BM_JsonValueSetGet(benchmark::State& state)
{
    const int members = int(state.range(0));
    QStringList names;
    for (int i = 0; i < members; ++i)
        names.append(QStringLiteral("member_%1").arg(i));
    for (auto _ : state) {
        // A new object each time makes every setInt add a member instead of overwriting one;
        // creating and destroying it is timed too.
        KComPtr<KJSONValue> value(new KJSONValue);
        for (const QString& name : names)
            value->setInt(name, 1);
        int sum = 0;
        for (const QString& name : names)
            sum += value->getInt(name, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(members);
}
// With the default multiplier of 8 the sizes run are 4, 8, 64 and 256, and Complexity fits the
// time against the count given to SetComplexityN.
BENCHMARK(BM_JsonValueSetGet)->Range(4, 256)->Complexity();

void BM_VariantMapToCallbackArguments(benchmark::State& state)
{
    QVariantMap data{{QStringLiteral("task_id"), QStringLiteral("T1")},
                     {QStringLiteral("msg_finished"), false},
                     {QStringLiteral("data"), QVariantMap{{QStringLiteral("text"), QString(200, QChar('x'))}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(KJSApiUtil::getAsynRetValList(true, QString(), data));
}
BENCHMARK(BM_VariantMapToCallbackArguments);

// One of the module's log lines: with nothing to write it to, and into a log file.
void logLine(benchmark::State& state, bool toFile)
{
    QTemporaryDir folder;
    if (toFile)
        KxLoggerLite::setLogFile(folder.filePath(QStringLiteral("bench.log")));
    const QString func = QStringLiteral("VIraduzuIpcClientRequestApiHandle::getGuideContent");
    const QString message = QStringLiteral("start reqeust");
    for (auto _ : state)
        ailog::info(func, message);
    // Moves the log off the file while folder still exists, since its destructor removes the
    // directory on return.
    KxLoggerLite::setLogFile(QString());
}
// bench_table looks these results up by the exact names log_line/none and log_line/file.
BENCHMARK_CAPTURE(logLine, none, false)->Name("log_line/none");
BENCHMARK_CAPTURE(logLine, file, true)->Name("log_line/file");

} // namespace

BENCHMARK_MAIN();
