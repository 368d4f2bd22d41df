// What a large object argument costs: building the host's JSON object member by member,
// reading it back by name, the whole way from a page object into the module and from the
// module's object out to the page. Each runs at 1 000, 10 000 and 100 000 members; the
// time per member should not grow.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QStringList>

#include <orvlite/kjsonobject.h>
#include <orvlite/qjscore.h>

namespace {

QStringList names(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("key%1").arg(i));
    return out;
}

void BM_JsonObjectBuild(benchmark::State& state)
{
    const QStringList keys = names(int(state.range(0)));
    for (auto _ : state) {
        orvlite::KJsonObject* object = orvlite::KJsonObject::create();
        for (int i = 0; i < keys.size(); ++i)
            object->setInt(keys.at(i), i);
        benchmark::DoNotOptimize(object->size());
        object->Release();
    }
    state.SetComplexityN(state.range(0));
}

void BM_JsonObjectReadByName(benchmark::State& state)
{
    const QStringList keys = names(int(state.range(0)));
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    for (int i = 0; i < keys.size(); ++i)
        object->setInt(keys.at(i), i);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QString& key : keys)
            sum += object->getInt(key, 0);
        benchmark::DoNotOptimize(sum);
    }
    object->Release();
    state.SetComplexityN(state.range(0));
}

// A page's object argument as the JavaScript core converts it for the module.
void BM_PageObjectArgument(benchmark::State& state)
{
    orvlite::KQjsCore core;
    orvlite::KQjsPage* page = core.createPage(QStringLiteral("view_bench"));
    const QJSValue object = page->engine()->evaluate(
        QStringLiteral("(function (n) { var o = {}; for (var i = 0; i < n; ++i) o['key' + i] = i; return o; })(%1)")
            .arg(state.range(0)));
    for (auto _ : state) {
        KJSVariant converted = page->fromScript(object);
        benchmark::DoNotOptimize(converted.vt());
    }
    state.SetComplexityN(state.range(0));
}

// A module object result as the JavaScript core makes it a page object.
void BM_ModuleObjectResult(benchmark::State& state)
{
    orvlite::KQjsCore core;
    orvlite::KQjsPage* page = core.createPage(QStringLiteral("view_bench"));
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    for (const QString& name : names(int(state.range(0))))
        object->append(name, KJSVariant::fromString(name));
    const KJSVariant result = KJSVariant::fromUnknown(object);
    object->Release();
    for (auto _ : state) {
        const QJSValue made = page->toScript(result);
        benchmark::DoNotOptimize(made.isObject());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_JsonObjectBuild)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_JsonObjectReadByName)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PageObjectArgument)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ModuleObjectResult)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

// The JavaScript core's engines need an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
