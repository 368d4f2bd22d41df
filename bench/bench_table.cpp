// Prints the performance table from Google Benchmark's JSON results (medians of the
// repetitions) and, when given, instruction counts per operation:
//   bench_table RESULTS.json... [--instructions FILE]
// FILE has lines "ROW/SIDE INSTRUCTIONS_PER_OPERATION" and "log_share SHARE".

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace {

// Merges timing, memory and instruction figures from several files into one Markdown table on
// standard output, with a verdict wherever a goal is set. Readings collects raw results while the
// arguments are read, then boils them down to one figure per "ROW/SIDE" key in Figures. The row
// list pairs two such keys under a shared row name, and main looks both up, formats them and
// judges their ratio or an absolute limit. All arguments must be read before the reduction,
// because the runs of one key may be spread over several files. A pair with a missing side is left
// out, so partial results still give a table.
struct Figures
{
    QHash<QString, double> seconds;   // per operation
    // Also holds the bytes per live copilot, under "copilot_memory/live10000".
    QHash<QString, double> bytes;     // per pending request
    QHash<QString, double> instructions;
    // Negative means that no share was given, as 0 is a valid share.
    double logShare = -1;
};

// A unit other than ns, us or ms, a missing one included, leaves the value as it is, so it counts
// as seconds.
double toSeconds(double value, const QString& unit)
{
    if (unit == QLatin1String("ns"))
        return value * 1e-9;
    if (unit == QLatin1String("us"))
        return value * 1e-6;
    if (unit == QLatin1String("ms"))
        return value * 1e-3;
    return value;
}

// "call/tessivane/real_time" and "pending_memory/floor/iterations:1" are "ROW/SIDE".
QString rowSide(const QString& runName)
{
    // Sections 0 and 1 are kept and any suffix dropped, so that differently configured runs of one
    // side share a key. A name without a slash stays whole.
    return runName.section(QLatin1Char('/'), 0, 1);
}

// Takes its list by value because it sorts it. The list must not be empty: the callers' lists are
// created by their first append. With 4, 1, 3 the result is 3; with 4, 1, 3, 2 it is (2 + 3) / 2 =
// 2.5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// A row's median aggregate where the run had repetitions; otherwise the median of its
// single runs, which may come from several files (a memory reading per process).
struct Readings
{
    // At most one value per key: a later file's median replaces an earlier one, whereas single
    // runs accumulate.
    QHash<QString, double> medians;
    QHash<QString, QList<double>> runs;

    // Keys already in out are overwritten, others stay.
    void into(QHash<QString, double>& out) const
    {
        for (auto it = runs.constBegin(); it != runs.constEnd(); ++it)
            out[it.key()] = median(it.value());
        // Second on purpose: where a key has both single runs and a reported median, the reported
        // one must win.
        for (auto it = medians.constBegin(); it != medians.constEnd(); ++it)
            out[it.key()] = it.value();
    }
};

// Adds to what earlier files left in both readings. A file that cannot be opened or parsed adds
// nothing and raises no error; its rows are then missing from the table.
void readResults(const QString& path, Readings& seconds, Readings& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray runs = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("benchmarks")).toArray();
    for (const QJsonValue& v : runs) {
        const QJsonObject run = v.toObject();
        const QString name = rowSide(run.value(QStringLiteral("run_name")).toString());
        // This local hides the function median() for the rest of the loop body.
        const bool median = run.value(QStringLiteral("aggregate_name")).toString() == QLatin1String("median");
        const bool aggregate = run.value(QStringLiteral("run_type")).toString() == QLatin1String("aggregate");
        // Mean, deviation and other aggregates would otherwise be taken for single runs further
        // down and distort the median.
        if (aggregate && !median)
            continue;
        const double time = toSeconds(run.value(QStringLiteral("real_time")).toDouble(),
                                      run.value(QStringLiteral("time_unit")).toString());
        // The memory benchmarks report under one of two counter names; both end up in the same
        // bytes table, kept apart by their keys.
        const QString bytesKey = run.contains(QStringLiteral("bytes_per_copilot")) ? QStringLiteral("bytes_per_copilot")
                                                                                   : QStringLiteral("bytes_per_request");
        const bool hasBytes = run.contains(bytesKey);
        const double perRequest = run.value(bytesKey).toDouble();
        if (median) {
            seconds.medians[name] = time;
            if (hasBytes)
                bytes.medians[name] = perRequest;
        } else {
            seconds.runs[name].append(time);
            if (hasBytes)
                bytes.runs[name].append(perRequest);
        }
    }
}

// Simplifying strips the line end and collapses runs of blanks, so a valid line gives exactly two
// fields; blank or longer lines are skipped. A repeated key keeps its last value.
void readInstructions(const QString& path, Figures& f)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() != 2)
            continue;
        if (fields.at(0) == "log_share")
            f.logShare = fields.at(1).toDouble();
        else
            f.instructions[QString::fromUtf8(fields.at(0))] = fields.at(1).toDouble();
    }
}

// Picks the unit by size and drops decimals as the number grows: 0.25 s gives "250 ms", 0.0123 s
// "12.3 ms", 42e-6 s "42.0 µs" and 2.5e-6 s "2.50 µs".
QString timeText(double s)
{
    if (s >= 1e-3)
        return QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', s >= 0.1 ? 0 : 1);
    if (s >= 1e-6)
        return QStringLiteral("%1 µs").arg(s * 1e6, 0, 'f', s >= 1e-4 ? 0 : (s >= 1e-5 ? 1 : 2));
    return QStringLiteral("%1 ns").arg(s * 1e9, 0, 'f', 0);
}

// 1 234 567 becomes "1.2M", 15 300 "15.3k" and 999 stays "999".
QString countText(double n)
{
    if (n >= 1e6)
        return QStringLiteral("%1M").arg(n / 1e6, 0, 'f', 1);
    if (n >= 1e3)
        return QStringLiteral("%1k").arg(n / 1e3, 0, 'f', 1);
    return QString::number(n, 'f', 0);
}

// 1536 gives "1.5 KB" and 900 gives "900 B". A negative difference is printed in plain bytes,
// whatever its size.
QString bytesText(double b)
{
    return b >= 1024 ? QStringLiteral("%1 KB").arg(b / 1024, 0, 'f', 1) : QStringLiteral("%1 B").arg(b, 0, 'f', 0);
}

// Initialised by position in the list below, so a new field belongs at the end, with a default, or
// every entry shifts.
struct Row
{
    const char* what;
    const char* key;
    const char* ours;
    const char* other;
    const char* otherLabel;
    double goal; // the ratio ours / other must stay at or below it (below for memory); 0: none
    bool memory;
    // When set, it takes precedence over goal in both the verdict and the goal column.
    double most = 0; // seconds ours must stay at or below (instead of a ratio); 0: none
    // Takes effect only if both sides have counts; otherwise the time ratio is judged.
    bool goalInInstructions = false; // the ratio's goal is judged on instruction counts, not time
};

// Printed in this order. An entry that sets goalInInstructions must spell out the 0 for most
// before it. The key "pending_memory/ours" comes from no result file; main derives it.
const Row kRows[] = {
    {"synchronous member call (`Request.getCopilotCommonConfig()`)", "call", "tessivane", "limit",
     "`Q_INVOKABLE` returning the same map", 2, false},
    {"property read (`CopilotIpcClient.Request`)", "property", "tessivane", "limit", "QObject property", 3, false},
    {"request round trip, one after another", "roundtrip", "tessivane", "peer", "WebChannel", 0.5, false},
    {"streamed answer, per part (100 parts)", "stream_part", "tessivane", "peer", "WebChannel", 0.5, false},
    {"memory per pending request (100k pending), all of it", "pending_memory", "tessivane", "floor",
     "a page holding only its callbacks", 0, true},
    {"memory per pending request, the page's callback, the module and the host core (all less the stand-in's share)",
     "pending_memory", "ours", "floor", "a page holding only its callbacks", 1, true},
    {"memory per pending request (100k pending), all of it", "pending_memory", "tessivane", "peer", "WebChannel", 0, true},
    {"one call with a 16 000-key object", "object16k", "tessivane", "limit", "`Q_INVOKABLE(QVariantMap)`", 2, false},
    {"`getCopilotSceneConfig` with a 1 KB text in its argument", "text1k", "tessivane", "limit",
     "`Q_INVOKABLE(QVariantMap)` taking the same text", 0, false},
    {"`getCopilotSceneConfig` with a 100 KB text in its argument", "text100k", "tessivane", "limit",
     "`Q_INVOKABLE(QVariantMap)` taking the same text", 0, false},
    {"`getCopilotSceneConfig` with a 10 MB text in its argument", "text10m", "tessivane", "limit",
     "`Q_INVOKABLE(QVariantMap)` taking the same text", 3, false, 0, true},
    {"creating and destroying a copilot, 1 000 live", "copilot", "live1000", "live100", "the same, 100 live", 0,
     false},
    {"creating and destroying a copilot, 10 000 live", "copilot", "live10000", "live100", "the same, 100 live", 1.5,
     false, 0, true},
    {"process start, empty page", "start", "tessivane", "bare", "bare QApplication with a QJSEngine", 2, false},
    // A page in a real web view (bench_web), by the web core's prompt transport and by its
    // synchronous request.
    {"synchronous member call in a web view, by prompt", "call", "web", "tessivane", "the default core", 0, false,
     0.25e-3},
    {"synchronous member call in a web view, by synchronous request", "call", "web_request", "tessivane",
     "the default core", 0, false},
    {"property read (`CopilotIpcClient.Request`) in a web view, by prompt", "property", "web", "tessivane",
     "the default core", 0, false},
    {"property read in a web view, by synchronous request", "property", "web_request", "tessivane",
     "the default core", 0, false},
    {"call with a 1 KB text argument in a web view, by prompt", "payload_1k", "web", "web_request",
     "by synchronous request", 0, false},
    {"call with a 100 KB text argument in a web view, by prompt", "payload_100k", "web", "web_request",
     "by synchronous request", 0, false},
    {"call with a 10 MB text argument in a web view (by request past 1 MB)", "payload_10m", "web", "web_request",
     "by synchronous request", 0, false},
    {"call answering a 10 MB text in a web view (by request past 1 MB)", "answer_10m", "web", "web_request",
     "by synchronous request", 0, false},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Figures f;
    Readings seconds;
    Readings bytes;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--instructions") && i + 1 < args.size())
            readInstructions(args.at(++i), f);
        else
            readResults(args.at(i), seconds, bytes);
    }
    // Only now are the runs of all files together, so a median taken earlier could miss some.
    seconds.into(f.seconds);
    bytes.into(f.bytes);
    // The copilot client library stand-in's record of a request would live in the real
    // library or its service: the goal is judged on the rest.
    const QString all = QStringLiteral("pending_memory/tessivane");
    const QString standin = QStringLiteral("pending_memory/standin");
    if (f.bytes.contains(all) && f.bytes.contains(standin))
        f.bytes[QStringLiteral("pending_memory/ours")] = f.bytes.value(all) - f.bytes.value(standin);

    std::printf("| what | tessivane | limit or peer | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    for (const Row& row : kRows) {
        const QString ours = QStringLiteral("%1/%2").arg(QLatin1String(row.key), QLatin1String(row.ours));
        const QString other = QStringLiteral("%1/%2").arg(QLatin1String(row.key), QLatin1String(row.other));
        const QHash<QString, double>& values = row.memory ? f.bytes : f.seconds;
        // Checked before the lookups below, since value() would give 0 for a missing key and spoil
        // the ratio.
        if (!values.contains(ours) || !values.contains(other))
            continue;
        auto text = [&](const QString& name) {
            QString t = row.memory ? bytesText(values.value(name)) : timeText(values.value(name));
            if (f.instructions.contains(name))
                t += QStringLiteral(", %1 instructions").arg(countText(f.instructions.value(name)));
            return t;
        };
        const double ratio = values.value(ours) / values.value(other);
        const bool counted = f.instructions.contains(ours) && f.instructions.contains(other);
        // With a time ratio of 3.2 and an instruction ratio of 2.8, a goal of 3 in instructions is
        // met, though the time ratio is still the first one printed.
        const double judged = row.goalInInstructions && counted
            ? f.instructions.value(ours) / f.instructions.value(other) : ratio;
        // Memory must be strictly below its goal, so a ratio of exactly 1 misses a goal of 1,
        // while a time ratio equal to its goal meets it. Without any goal the result is not
        // printed.
        const bool met = row.most > 0 ? values.value(ours) <= row.most
                                      : (row.memory ? judged < row.goal : judged <= row.goal);
        QString ratioText = QStringLiteral("%1×").arg(ratio, 0, 'f', ratio < 10 ? 2 : 0);
        if (counted)
            ratioText += QStringLiteral(" (%1× instructions)")
                             .arg(f.instructions.value(ours) / f.instructions.value(other), 0, 'f', 1);
        // Fills two columns, goal and met, which is why each form carries a bar of its own; the
        // last form leaves both empty.
        const QString goal = row.most > 0
            ? QStringLiteral("≤ %1 | %2").arg(timeText(row.most), QLatin1String(met ? "yes" : "no"))
            : row.goal > 0
            ? QStringLiteral("%1 %2×%3 | %4").arg(QString::fromUtf8(row.memory ? "<" : "≤")).arg(row.goal)
                  .arg(QLatin1String(row.goalInInstructions ? " instructions" : ""))
                  .arg(QLatin1String(met ? "yes" : "no"))
            : QStringLiteral(" | ");
        // The temporary byte arrays behind these pointers live until the end of the full
        // expression, so they must be made inside the call.
        std::printf("| %s | %s | %s: %s | %s | %s |\n", row.what, text(ours).toUtf8().constData(), row.otherLabel,
                    text(other).toUtf8().constData(), ratioText.toUtf8().constData(), goal.toUtf8().constData());
    }
    if (f.bytes.contains(standin))
        std::printf("| memory per pending request, the copilot client library stand-in's share (its record alone) | %s | | | | |\n",
                    bytesText(f.bytes.value(standin)).toUtf8().constData());
    if (f.bytes.contains(QStringLiteral("copilot_memory/live10000")))
        std::printf("| memory per live copilot (10 000 live) | %s | | | | |\n",
                    bytesText(f.bytes.value(QStringLiteral("copilot_memory/live10000"))).toUtf8().constData());
    // The share is a fraction: 0.034 prints as 3.4% and meets the limit of 0.05.
    if (f.logShare >= 0)
        std::printf("| logging that writes nothing, share of the synchronous call | %.1f%% of its instructions | | | < 5%% | %s |\n",
                    f.logShare * 100, f.logShare < 0.05 ? "yes" : "no");
    if (f.seconds.contains(QStringLiteral("log_line/file")) && f.seconds.contains(QStringLiteral("log_line/none")))
        std::printf("| one log line: nothing written / to a file | %s / %s | | | | |\n",
                    timeText(f.seconds.value(QStringLiteral("log_line/none"))).toUtf8().constData(),
                    timeText(f.seconds.value(QStringLiteral("log_line/file"))).toUtf8().constData());
    // A missed goal does not change the exit status; it shows only in the met column.
    return 0;
}
