// A page's values on their way to the service and back: page value -> module value ->
// the map the service receives -> module value -> page value, on the real JavaScript
// core, and the shorter trip page -> module -> page. Values built from the input: numbers
// of any bits, texts of any code units, members of any name ("__proto__" included),
// nested arrays and objects, functions. Checked: the value comes back equal (a function
// comes back as itself from the module, and as nothing from the service), every held
// function is let go again.

#include <orvlite/kjsapiutil.h>

#include "fuzzinput.h"
#include "pagecheck.h"
#include "pagevalues.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Page page;
    fuzz::Input in(data, size);
    QJSValue same = page.helper("same");
    while (!in.atEnd()) {
        const fuzz::Built built = fuzz::build(page.engine(), page.helper("define"), in);
        {
            const KJSVariant value = page.page()->fromScript(built.value);
            const QJSValue back = page.page()->toScript(value);
            FUZZ_CHECK(same.call({built.value, back, true, 0}).toBool());

            const QVariant received = KJSApiUtil::ConvertJSVariantToQVariant(value);
            const KJSVariant answered = KJSApiUtil::ConvertQVariantToJSVariant(received);
            FUZZ_CHECK(same.call({built.serviceView, page.page()->toScript(answered), true, 0}).toBool());
        }
        FUZZ_CHECK(page.page()->heldFunctionCount() == 0);
    }
    return 0;
}
