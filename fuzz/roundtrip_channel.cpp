// A page's values through the module to the copilot client library and back in its echo
// answer, on each of the page's request paths. The input is a sequence of requests, each an
// action, a data text, a source text and a value (built as the roundtrip target builds its
// values). An action that is not empty is sent as "fuzz_" and the text, so that it never
// names a method the service answers in its own way (streams, chat sessions).
// The page (pages/roundtrip_channel.js) checks what the service received, and that each
// request was answered exactly once.

#include <sornavel/sornavelcontrol.h>

#include "fuzzinput.h"
#include "modulepage.h"
#include "pagevalues.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initModuleApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ModulePage page;
    QJSValue script = page.script(QStringLiteral("roundtrip_channel"));
    fuzz::Input in(data, size);
    do {
        const QString action = in.text();
        const QString sentAction = action.isEmpty() ? action : QStringLiteral("fuzz_") + action;
        const QString text = in.text();
        const QString source = in.text();
        const fuzz::Built built = fuzz::build(page.engine(), page.helper("define"), in);
        QJSValue run = script.property(QStringLiteral("send")).call({built.value, text, source, sentAction});
        QJSValue done = run.property(QStringLiteral("done"));
        const bool settled = page.settle([&done] { return done.call().toBool(); });
        fuzz::checkVerdict(page, run.property(QStringLiteral("verdict")).call());
        FUZZ_CHECK(settled);
        FUZZ_CHECK(page.page()->heldFunctionCount() == 0);
    } while (!in.atEnd());
    script.property(QStringLiteral("end")).call();
    sornavel::Service::instance().clearRequests();
    return 0;
}
