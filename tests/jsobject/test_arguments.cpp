// Argument readers, the standard check and error writing.

#include <gtest/gtest.h>

#include "jsobject/kjcextendjsobj.h"
#include "jsobject/kjsargs.h"
#include "jsobject/kjsdelivery.h"
#include "jsobject/kjsonvalue.h"
#include "jstestkit.h"

using namespace testkit;

namespace {

// Makes a value with a bare type code and a pointer that leads nowhere. A reader that follows the
// pointer instead of refusing the type would crash, so simply getting an answer is part of the
// check.
KJSVariant hostCoded(VARTYPE code)
{
    KJSVariant v;
    v.raw().vt = code;
    v.raw().byref = reinterpret_cast<void*>(0x10);
    return v;
}

// A class without members is enough here: checkStandardArgs only needs some object that is not
// null.
class KJObjArgsProbe : public KJCExtendJsObj<KJObjArgsProbe>
{
public:
    static KJSMemberList members() { return {}; }
};

// Owns the values and presents them in the form the readers take. The arguments point into this
// object's own vector, so a copy of an Args would still point at the items of the first one.
struct Args
{
    explicit Args(KJSVariantList list) : items(list.begin(), list.end())
    {
        arguments.count = int(items.size());
        // An empty list is passed as count 0 with a null pointer, which the readers must take
        // without touching the items.
        arguments.items = items.empty() ? nullptr : items.data();
    }
    std::vector<KJSVariant> items;
    JSApiArguments arguments;
};

} // namespace

// Numbers are turned into text, while empty, null, host and JSON values read as an empty string.
// An index past the end and a null argument list give the same empty answer, so a caller cannot
// tell them apart by the text.
TEST(ArgumentReaders, TextOfEveryKindOfValue)
{
    struct Case
    {
        const char* name;
        KJSVariant value;
        QString expected;
    } cases[] = {
        {"text", KJSVariant::fromString("hello"), "hello"},
        {"int", KJSVariant::fromInt(5), "5"},
        {"double", KJSVariant::fromDouble(1.5), "1.5"},
        {"empty", KJSVariant(), ""},
        {"null", KJSVariant::null(), ""},
        {"host object", hostCoded(0x8003), ""},
        {"host string code", hostCoded(0x8001), ""},
        {"json object", json({{"a", 1}}), ""},
    };
    for (Case& c : cases) {
        Args a({c.value});
        EXPECT_EQ(kjs::readText(&a.arguments, 0), c.expected) << c.name;
    }
    Args none({});
    EXPECT_EQ(kjs::readText(&none.arguments, 0), "");
    EXPECT_EQ(kjs::readText(nullptr, 0), "");
}

// Reading an argument as text changes the argument: the integer 42 becomes the string "42" in the
// list itself. Code that needs the original type must look at it before calling readText.
TEST(ArgumentReaders, TextConversionHappensInPlace)
{
    Args a({KJSVariant::fromInt(42)});
    EXPECT_EQ(kjs::readText(&a.arguments, 0), "42");
    EXPECT_EQ(a.items[0].vt(), VT_BSTR);
    EXPECT_TRUE(a.items[0].holder() != nullptr); // the item's holder owns the new text
}

// A number is true when it is not zero, so 3 counts as true. Empty text is false and "True" is
// true; an object reads as false, although script would treat it as true.
TEST(ArgumentReaders, Booleans)
{
    struct Case
    {
        const char* name;
        KJSVariant value;
        bool expected;
    } cases[] = {
        {"true", KJSVariant::fromBool(true), true},
        {"false", KJSVariant::fromBool(false), false},
        {"zero", KJSVariant::fromInt(0), false},
        {"three", KJSVariant::fromInt(3), true},
        {"empty text", KJSVariant::fromString(""), false},
        {"True text", KJSVariant::fromString("True"), true},
        {"object", json({}), false},
        {"undefined", KJSVariant(), false},
    };
    for (Case& c : cases) {
        Args a({c.value});
        EXPECT_EQ(kjs::readBool(&a.arguments, 0), c.expected) << c.name;
    }
}

TEST(ArgumentReaders, JsonObjects)
{
    KJSVariant object = json({{"data", "x"}});
    // This is a plain copy of the structure that takes no reference of its own. Both it and object
    // have to stay alive as long as byRef points here.
    VARIANT pointed = object.raw();
    KJSVariant byRef;
    byRef.raw().vt = VT_BYREF | VT_VARIANT;
    byRef.raw().pvarVal = &pointed;
    KJSVariant nullByRef;
    nullByRef.raw().vt = VT_BYREF | VT_VARIANT;
    KJSVariant nullUnknown;
    nullUnknown.raw().vt = VT_UNKNOWN;
    // Types whose low bits read as an interface but which hold no object pointer.
    KJSVariant interfaceArray;
    interfaceArray.raw().vt = VT_ARRAY | VT_UNKNOWN;
    // A real array is made so that the value holds a valid pointer and is refused for its type,
    // not for being null.
    interfaceArray.raw().parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    ASSERT_NE(interfaceArray.raw().parray, nullptr);

    // In 0x8009 the low bits are 9, which is VT_DISPATCH. A reader that looked at those bits alone
    // would take the made-up pointer for an interface and call through it, so the whole code has
    // to be compared.
    struct Case
    {
        const char* name;
        KJSVariant value;
        bool found;
    } cases[] = {
        {"object", object, true},
        {"by reference", byRef, true},
        {"null by reference", nullByRef, false},
        {"null interface", nullUnknown, false},
        {"undefined converts to a null interface", KJSVariant(), false},
        {"number", KJSVariant::fromInt(1), false},
        {"text", KJSVariant::fromString("{}"), false},
        {"function", function(3), false},
        {"host code", hostCoded(0x8003), false},
        {"host code with the low bits of a dispatch interface", hostCoded(0x8009), false},
        {"array of interfaces", interfaceArray, false},
    };
    for (Case& c : cases) {
        Args a({c.value});
        KComPtr<IJSONValue> value = kjs::readJson(&a.arguments, 0);
        EXPECT_EQ(bool(value), c.found) << c.name;
        if (value) {
            // Reading the "data" entry shows that the right object was found, also when it was
            // reached through the reference.
            EXPECT_EQ(value->getString("data", ""), "x") << c.name;
        }
    }
}

// The check tells three problems apart: no object, no arguments, and a first argument that is no
// JSON object. When all is well the error stays empty.
TEST(ArgumentReaders, StandardCheckNamesTheFirstProblem)
{
    auto* object = new KJObjArgsProbe;
    struct Case
    {
        const char* name;
        IJSExtentionObject* object;
        KJSVariantList arguments;
        const char* error;
    } cases[] = {
        {"no object", nullptr, {json({})}, "empty this"},
        {"no arguments", object, {}, "empty param"},
        {"not json", object, {KJSVariant::fromString("x")}, "empty json obj"},
        {"fine", object, {json({})}, ""},
    };
    for (Case& c : cases) {
        Args a(c.arguments);
        KJSVariant error;
        const bool ok = kjs::checkStandardArgs(c.object, &a.arguments, &error);
        // The answer and the error text must agree: true goes with an empty text, false with one
        // of the messages.
        EXPECT_EQ(ok, QString(c.error).isEmpty()) << c.name;
        EXPECT_EQ(error.bstrText(), c.error) << c.name;
    }
    object->Release();
}

// setError throws away whatever the error held, here the number 3, and answers 1, so a handler can
// return its result directly as the failing status. Without a place to write to it still answers
// 1.
TEST(ArgumentReaders, ErrorWritingReplacesTheErrorValue)
{
    KJSVariant error = KJSVariant::fromInt(3);
    EXPECT_EQ(kjs::setError(&error, "empty inner"), 1);
    EXPECT_EQ(error.vt(), VT_BSTR);
    EXPECT_EQ(error.bstrText(), "empty inner");
    EXPECT_EQ(kjs::setError(nullptr, "x"), 1);
}

TEST(PendingCallbacks, CallGoesToTheFunctionServiceInTheStoredContext)
{
    testCore().reset();
    // The ids 9 and 99 are chosen to be recognised in the recorded call, which shows that the
    // stored context is used when the answer is delivered.
    PendingJsCallBack pending{pageContext(9, 99), function(5)};
    // Reduces the outcome to whether the function was really called; every other outcome counts as
    // false.
    const auto call = [](const PendingJsCallBack& callback, const QVariantMap& data) {
        return kjs::deliver(callback, true, "", data, kjs::delivery::requestAnswer) == kjs::Delivered::Called;
    };
    EXPECT_TRUE(call(pending, {{"task_id", "t1"}}));
    ASSERT_EQ(testCore().calls.size(), 1u);
    const RecordedCall& recorded = testCore().calls.back();
    EXPECT_EQ(recorded.context.id, 9);
    EXPECT_EQ(recorded.context.id64, 99);
    EXPECT_EQ(recorded.flag, 1);
    EXPECT_EQ(functionId(recorded.function), 5);
    CallbackArgs args = callbackArgs(recorded);
    EXPECT_TRUE(args.success);
    EXPECT_EQ(args.data.value("task_id").toString(), "t1");

    PendingJsCallBack empty{pageContext(), KJSVariant()};
    EXPECT_FALSE(call(empty, {}));
    // Now the callback is good but the core offers no function service. This fails like the
    // callback without a function did, and the count stays at one, so neither attempt was
    // recorded.
    testCore().offerFunctionCaller = false;
    EXPECT_FALSE(call(pending, {}));
    EXPECT_EQ(testCore().calls.size(), 1u);
    // The test core is shared by all tests, so the service switched off above must be put back
    // before leaving.
    testCore().reset();
}
