// The answer path through the module: a page's requests on each of its request paths
// (CopilotIpcClient, Request, InstructionCenter, a Session), answered by the copilot client
// library with the input's JSON texts, streamed. The input is the answers' data texts,
// separated by 0x1E (never part of JSON text); a text that starts with 0x1D is marked
// msg_finished, one that starts with 0x1F carries an error code, one that starts with
// 0x1C is an answer without data, and the last one is always final. The page checks each
// delivery (see pages/answer_channel.js) and that every request got exactly its answers up
// to the first that ends it, and nothing after.

#include <QJsonArray>
#include <QJSEngine>
#include <QJsonObject>

#include <orvlite/kjsontext.h>
#include <sornavel/sornavelcontrol.h>

#include "fuzzinput.h"
#include "modulepage.h"

namespace {

constexpr int kMaxAnswers = 8;

struct Answers
{
    QJsonArray scripted; // what the service sends
    QJSValue expected;   // what the page expects of each
};

Answers answersOf(const QByteArray& input, QJSEngine* engine)
{
    QList<QByteArray> pieces = input.split('\x1e');
    while (pieces.size() > kMaxAnswers)
        pieces.removeLast();
    Answers out;
    out.expected = engine->newArray(quint32(pieces.size()));
    for (int i = 0; i < pieces.size(); ++i) {
        QByteArray piece = pieces.at(i);
        const bool last = i == pieces.size() - 1;
        const bool error = piece.startsWith('\x1f');
        const bool marked = piece.startsWith('\x1d');
        const bool noData = piece.startsWith('\x1c');
        if (error || marked || noData)
            piece.remove(0, 1);
        const QString text = QString::fromUtf8(piece);
        const QString code = error ? QStringLiteral("40001") : QString();
        const QString message = error ? text : QString();
        const QJsonDocument read = orvlite::parseJson(text.toUtf8());

        QJsonObject scripted{{QStringLiteral("msg_finished"), last || marked},
                             {QStringLiteral("error_code"), code},
                             {QStringLiteral("error_message"), message}};
        QJSValue expected = engine->newObject();
        if (!noData) {
            scripted.insert(QStringLiteral("data"), text);
            expected.setProperty(QStringLiteral("text"), text);
        }
        out.scripted.append(scripted);
        expected.setProperty(QStringLiteral("reader"), read.isObject() ? QStringLiteral("object")
                                                      : read.isArray() ? QStringLiteral("array")
                                                                       : QString());
        expected.setProperty(QStringLiteral("finished"), last || marked);
        expected.setProperty(QStringLiteral("ends"), last || marked || error);
        expected.setProperty(QStringLiteral("errorCode"), code);
        expected.setProperty(QStringLiteral("errorMessage"), message);
        out.expected.setProperty(quint32(i), expected);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initModuleApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ModulePage page;
    QJSValue script = page.script(QStringLiteral("answer_channel"));
    sornavel::Service& service = sornavel::Service::instance();

    const Answers answers = answersOf(QByteArray(reinterpret_cast<const char*>(data), int(size)), page.engine());
    const bool loaded = service.loadScenario(
        QJsonObject{{QStringLiteral("methods"), QJsonObject{{QStringLiteral("get_guide_content"), answers.scripted},
                                                            {QStringLiteral("instructionList"), answers.scripted},
                                                            {QStringLiteral("paper_formatting"), answers.scripted}}}});
    FUZZ_CHECK(loaded);

    QJSValue run = script.property(QStringLiteral("send")).call({answers.expected});
    QJSValue done = run.property(QStringLiteral("done"));
    const bool settled = page.settle([&done] { return done.call().toBool(); });
    fuzz::checkVerdict(page, run.property(QStringLiteral("verdict")).call());
    FUZZ_CHECK(settled);
    // Every request has ended: the module holds none of the page's callbacks any more.
    FUZZ_CHECK(page.page()->heldFunctionCount() == 0);
    script.property(QStringLiteral("end")).call();
    service.clearRequests();
    return 0;
}
