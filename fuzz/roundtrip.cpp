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

namespace {

// The value, and what the service's map gives back for it (functions have no value there).
struct Built
{
    QJSValue value;
    QJSValue serviceView;
};

Built build(fuzz::Page& page, fuzz::Input& in, int depth)
{
    QJSEngine* engine = page.engine();
    switch (in.byte() % 10) {
    case 0: return {QJSValue(), QJSValue()};
    case 1: return {QJSValue(QJSValue::NullValue), QJSValue(QJSValue::NullValue)};
    case 2: {
        const bool b = in.byte() & 1;
        return {QJSValue(b), QJSValue(b)};
    }
    case 3: {
        const double d = in.number<double>();
        return {QJSValue(d), QJSValue(d)};
    }
    case 4: {
        const int n = in.number<int32_t>();
        return {QJSValue(n), QJSValue(n)};
    }
    case 5: {
        const QString text = in.text();
        return {QJSValue(text), QJSValue(text)};
    }
    case 6: {
        const QJSValue f = engine->evaluate(QStringLiteral("(function () {})"));
        return {f, QJSValue()};
    }
    case 7: {
        QJSValue list = engine->newArray(), view = engine->newArray();
        const int n = depth < 6 ? in.byte() % 5 : 0;
        for (int i = 0; i < n; ++i) {
            const Built element = build(page, in, depth + 1);
            list.setProperty(quint32(i), element.value);
            view.setProperty(quint32(i), element.serviceView);
        }
        return {list, view};
    }
    default: {
        QJSValue object = engine->newObject(), view = engine->newObject();
        QJSValue define = page.helper("define");
        const int n = depth < 6 ? in.byte() % 5 : 0;
        for (int i = 0; i < n; ++i) {
            static const char* const names[] = {"data", "__proto__", "toString", "0", "a", "constructor"};
            const uint8_t pick = in.byte();
            const QString name = pick < 192 ? QString::fromLatin1(names[pick % 6]) : in.text(8);
            const Built member = build(page, in, depth + 1);
            define.call({object, name, member.value});
            define.call({view, name, member.serviceView});
        }
        return {object, view};
    }
    }
}

} // namespace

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
        const Built built = build(page, in, 0);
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
