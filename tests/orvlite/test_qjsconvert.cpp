// Value conversion between a page and the module, both ways, on a real page engine.

#include <gtest/gtest.h>

#include <orvlite/jspagecore.h>
#include <orvlite/kjsonobject.h>
#include <orvlite/qjscore.h>

#include <QDateTime>
#include <QJSEngine>
#include <QQmlEngine>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using orvlite::KJsonObject;
using orvlite::KQjsCore;
using orvlite::KQjsPage;

// A page of its own per test, and a describer that tells apart what JSON would merge
// (undefined, -0, NaN, holes).
class QjsConvert : public ::testing::Test
{
protected:
    // Creates the page and its describer before each test body, while the page's built-in
    // prototypes are still untouched; some tests later plant members on them.
    void SetUp() override
    {
        page = core.createPage(QStringLiteral("view_t"));
        // Evaluates to the function itself, which stays in C++ and adds no global name to the
        // page. A hole is read by index and so shows as undefined, a function shows as the word
        // "function", and members are listed by Object.keys, so a member that is not enumerable
        // would not show.
        describer = page->engine()->evaluate(QStringLiteral(R"JS(
            (function describe(v) {
                if (v === undefined) return "undefined";
                if (v === null) return "null";
                if (typeof v === "number") return Object.is(v, -0) ? "-0" : String(v);
                if (typeof v === "string") return JSON.stringify(v);
                if (typeof v === "boolean") return String(v);
                if (typeof v !== "object") return typeof v;
                var parts = [];
                if (Array.isArray(v)) {
                    for (var i = 0; i < v.length; ++i) parts.push(describe(v[i]));
                    return "[" + parts.join(",") + "]";
                }
                Object.keys(v).forEach(function (k) { parts.push(JSON.stringify(k) + ":" + describe(v[k])); });
                return "{" + parts.join(",") + "}";
            }))JS"));
        ASSERT_TRUE(describer.isCallable());
    }

    // The program's value; a throw would show as a value of its own, so none is expected.
    QJSValue eval(const QString& program)
    {
        // The parentheses make an object literal or a function an expression instead of a block or
        // a declaration. The flag is set back to false on each call, and the last "out" is the
        // value that evaluate returns. Both names are globals of the page.
        const QJSValue value = page->engine()->evaluate(QStringLiteral("var threw = false; try { var out = (")
                                                         + program + QStringLiteral("); } catch (e) { threw = true; } out"));
        EXPECT_FALSE(page->engine()->globalObject().property(QStringLiteral("threw")).toBool()) << program.toStdString();
        return value;
    }
    std::string describe(const QJSValue& value) { return describer.call({value}).toString().toStdString(); }
    // The module value in the middle is a temporary that lives until toScript has returned, so a
    // function it holds is still held while it is looked up again.
    QJSValue roundTrip(const QJSValue& value) { return page->toScript(page->fromScript(value)); }

    // Declared before the describer and so destroyed after it: the engine value is given up while
    // the core still exists.
    KQjsCore core;
    KQjsPage* page = nullptr;
    QJSValue describer;
};

struct RoundTrip
{
    const char* source;   // a page expression
    const char* expected; // the description of the value after page → module → page
};

TEST_F(QjsConvert, PageValuesRoundTrip)
{
    // The numbers sit on both sides of the 32-bit limits. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so the page itself already reads it as ...992 before any conversion. In
    // the row with s under two names, the same object is met twice without being its own ancestor,
    // so it must be copied twice and not cut as a cycle.
    const RoundTrip rows[] = {
        {"undefined", "undefined"},
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"0", "0"},
        {"-0", "-0"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "2147483648"},
        {"-2147483649", "-2147483649"},
        {"1.5", "1.5"},
        {"9007199254740993", "9007199254740992"},
        {"NaN", "NaN"},
        {"-Infinity", "-Infinity"},
        {"''", "\"\""},
        {"'text'", "\"text\""},
        {"'\\u00e9\\ud83d\\ude00'", "\"\u00e9\U0001F600\""},
        {"'a\\u0000b'", "\"a\\u0000b\""},
        {"[]", "[]"},
        {"[1, 'a', null, [2, [3]], {k: true}]", "[1,\"a\",null,[2,[3]],{\"k\":true}]"},
        {"[, 1]", "[undefined,1]"},
        {"({})", "{}"},
        {"({b: 1, a: 2, c: {z: 0, y: [1]}})", "{\"b\":1,\"a\":2,\"c\":{\"z\":0,\"y\":[1]}}"},
        {"({u: undefined, n: null})", "{\"u\":undefined,\"n\":null}"},
        {"(function () { var s = {x: 1}; return {a: s, b: s}; })()", "{\"a\":{\"x\":1},\"b\":{\"x\":1}}"},
        {"/a+/g", "\"/a+/g\""},
        {"new Error('boom')", "\"Error: boom\""},
        {"Symbol('s')", "undefined"},
        {"({s: Symbol('s')})", "{\"s\":undefined}"},
    };
    for (const RoundTrip& row : rows)
        EXPECT_EQ(describe(roundTrip(eval(QString::fromUtf8(row.source)))), row.expected) << row.source;
}

struct ModuleType
{
    const char* source;
    VARTYPE vt;
};

TEST_F(QjsConvert, PageValuesTakeTheirModuleTypes)
{
    // A number is VT_I4 when it is whole and fits 32 bits: 7 does, 2147483648 is one too large. -0
    // is whole as well, yet must be a double because an integer has no negative zero. Objects and
    // functions share VT_UNKNOWN, so that type alone does not tell them apart.
    const ModuleType rows[] = {
        {"undefined", VT_EMPTY},
        {"null", VT_NULL},
        {"true", VT_BOOL},
        {"7", VT_I4},
        {"-0", VT_R8},
        {"2147483648", VT_R8},
        {"0.25", VT_R8},
        {"'x'", VT_BSTR},
        {"[1]", VT_ARRAY | VT_VARIANT},
        {"({a: 1})", VT_UNKNOWN},
        {"(function () {})", VT_UNKNOWN},
        {"new Date(0)", VT_BSTR},
        {"Symbol('s')", VT_EMPTY},
    };
    for (const ModuleType& row : rows)
        EXPECT_EQ(page->fromScript(eval(QString::fromUtf8(row.source))).vt(), row.vt) << row.source;
}

TEST_F(QjsConvert, ObjectsArriveAsJsonObjectsInTheirOrder)
{
    KJSVariant value = page->fromScript(eval(QStringLiteral("({b: 1, a: 'two', c: [3]})")));
    ASSERT_EQ(value.vt(), VT_UNKNOWN);
    void* found = nullptr;
    // QueryInterface gives a reference of its own, which the Release at the end returns; the value
    // keeps the object alive by its own reference.
    ASSERT_EQ(value.raw().punkVal->QueryInterface(IID_IJSONValue, &found), S_OK);
    auto* json = static_cast<IJSONValue*>(found);
    QStringList keys;
    json->getKeys(keys);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(json->getInt(QStringLiteral("b"), 0), 1);
    EXPECT_EQ(json->getString(QStringLiteral("a"), QString()), QStringLiteral("two"));
    json->Release();
}

// The module's object has each name once, whatever the page's object does while it is
// read: a trap listing a name twice, getters (its own or a nested object's) that delete
// and add members. A name met again keeps its first place and takes the later value.
TEST_F(QjsConvert, PageObjectsArriveWithEachNameOnce)
{
    // In the fourth row the getter of a runs before z is read, so z arrives as 5 and not 4, yet
    // keeps its place before w although it was deleted and added again. In the last row the same
    // happens from inside a nested object. In the second row the trap lists b, which the target
    // lacks, so b arrives as undefined.
    const struct
    {
        const char* source;
        const char* keys;   // the module object's names in order
        const char* values; // its members as the page sees them again
    } rows[] = {
        {"({b: 1, a: 2})", "b,a", "{\"b\":1,\"a\":2}"},
        {"new Proxy({a: 1}, {ownKeys: function () { return ['a', 'b', 'a']; }})", "a,b", "{\"a\":1,\"b\":undefined}"},
        {"(function () { var o = {x: 1, get a() { delete o.x; o.y = 2; o.x = 3; return 0; }, z: 4}; return o; })()",
         "x,a,z,y", "{\"x\":1,\"a\":0,\"z\":4,\"y\":2}"},
        {"(function () { var o = {get a() { delete o.z; o.z = 5; return 0; }, z: 4, w: 1}; return o; })()",
         "a,z,w", "{\"a\":0,\"z\":5,\"w\":1}"},
        {"(function () { var o = {p: {get q() { delete o.r; o.r = 9; return 1; }}, r: 1, s: 2}; return o; })()",
         "p,r,s", "{\"p\":{\"q\":1},\"r\":9,\"s\":2}"},
    };
    for (const auto& row : rows) {
        KJSVariant value = page->fromScript(eval(QString::fromUtf8(row.source)));
        ASSERT_EQ(value.vt(), VT_UNKNOWN) << row.source;
        // A borrowed pointer with no reference added, valid as long as the value of this turn
        // lives. The concrete class is needed to walk the stored members themselves, where a name
        // kept twice would show twice.
        auto* object = dynamic_cast<KJsonObject*>(value.raw().punkVal);
        ASSERT_NE(object, nullptr) << row.source;
        QStringList keys;
        for (const auto& member : object->members())
            keys.append(member.first);
        EXPECT_EQ(keys.join(QLatin1Char(',')).toStdString(), row.keys) << row.source;
        EXPECT_EQ(describe(page->toScript(value)), row.values) << row.source;
    }
}

// The value is made by a function and not stored, so each use gets a fresh one that it may change
// or clear. Lambdas without captures convert to the plain function pointer, which keeps the table
// a simple constant.
struct ModuleValue
{
    const char* name;
    KJSVariant (*make)();
    const char* expected;
};

// Makes a value of a type that has no factory here. The function must fill the union member that
// belongs to the given type, since a reader picks the member by that type.
KJSVariant typed(VARTYPE vt, void (*fill)(VARIANT&))
{
    KJSVariant v;
    v.raw().vt = vt;
    fill(v.raw());
    return v;
}

// At namespace scope because the by-reference row stores its address, which must stay valid after
// the row's function has returned.
KJSVariant g_pointed = KJSVariant::fromString(QStringLiteral("pointed"));

// The unsigned rows have the top bit set, so a read with the wrong sign would show: 250 would
// become -6, 65000 would become -536 and 4294967295 would become -1. The 64-bit rows lie outside
// 32 bits, so a cut would show too. 0.5 is exact as a float, so widening it to double adds no
// digits.
const ModuleValue kModuleValues[] = {
        {"empty", [] { return KJSVariant(); }, "undefined"},
        {"null", [] { return KJSVariant::null(); }, "null"},
        {"I1", [] { return typed(VT_I1, [](VARIANT& v) { v.cVal = -5; }); }, "-5"},
        {"UI1", [] { return typed(VT_UI1, [](VARIANT& v) { v.bVal = 250; }); }, "250"},
        {"I2", [] { return typed(VT_I2, [](VARIANT& v) { v.iVal = -30000; }); }, "-30000"},
        {"UI2", [] { return typed(VT_UI2, [](VARIANT& v) { v.uiVal = 65000; }); }, "65000"},
        {"UI4", [] { return typed(VT_UI4, [](VARIANT& v) { v.ulVal = 4294967295u; }); }, "4294967295"},
        {"I8", [] { return KJSVariant::fromInt64(-6000000000LL); }, "-6000000000"},
        {"UI8", [] { return typed(VT_UI8, [](VARIANT& v) { v.ullVal = 6000000000ULL; }); }, "6000000000"},
        {"R4", [] { return typed(VT_R4, [](VARIANT& v) { v.fltVal = 0.5f; }); }, "0.5"},
        {"null object", [] { return typed(VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }); }, "null"},
        {"host block", [] { return typed(KJSHostBlock, [](VARIANT& v) { v.byref = nullptr; }); }, "undefined"},
        {"by reference",
         [] { return typed(VT_BYREF | VT_VARIANT, [](VARIANT& v) { v.pvarVal = &g_pointed.raw(); }); },
         "\"pointed\""},
};

TEST_F(QjsConvert, ModuleValuesReachThePage)
{
    for (const ModuleValue& row : kModuleValues) {
        KJSVariant value = row.make();
        EXPECT_EQ(describe(page->toScript(value)), row.expected) << row.name;
        if (value.vt() == (VT_BYREF | VT_VARIANT))
            value.raw().vt = VT_EMPTY; // the pointed value is not the row's to clear
    }
}

// Inside an object or an array every value arrives as it does alone, beside plain
// values and beside a page function.
TEST_F(QjsConvert, ModuleValuesInsideObjectsAndArraysArriveAsAlone)
{
    for (const ModuleValue& row : kModuleValues) {
        // Plain contents could cross as JSON text while a page function rules that out, so each
        // value is tried both ways and has to arrive alike.
        for (const bool withFunction : {false, true}) {
            KJSVariant value = row.make();
            KJsonObject* object = KJsonObject::create();
            object->setValue(QStringLiteral("v"), value);
            SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, withFunction ? 2 : 1);
            LONG index = 0;
            // Stores a copy of the value, so the original is still this loop's to handle at the
            // end of the turn.
            SafeArrayPutElement(array, &index, &value.raw());
            if (withFunction) {
                // A page function makes JSON text impossible.
                KJSVariant function = page->fromScript(eval(QStringLiteral("(function () {})")));
                object->setValue(QStringLiteral("f"), function);
                index = 1;
                SafeArrayPutElement(array, &index, &function.raw());
            }
            KJSVariant list;
            // From here the variant holds the array, which is why no SafeArrayDestroy follows.
            list.raw().vt = VT_ARRAY | VT_VARIANT;
            list.raw().parray = array;
            const std::string tail = withFunction ? ",function" : "";
            EXPECT_EQ(describe(page->toScript(KJSVariant::fromUnknown(object))),
                      "{\"v\":" + std::string(row.expected) + (withFunction ? ",\"f\":function" : "") + "}")
                << row.name;
            // The array has to agree with the object check above: "I1" with a function gives
            // [-5,function] here and {"v":-5,"f":function} there.
            EXPECT_EQ(describe(page->toScript(list)), "[" + std::string(row.expected) + tail + "]") << row.name;
            // Returns the reference that create gave; the variant passed to toScript had its own.
            object->Release();
            if (value.vt() == (VT_BYREF | VT_VARIANT))
                value.raw().vt = VT_EMPTY;
        }
    }
}

TEST_F(QjsConvert, PageCyclesAreCutToNull)
{
    // Meeting an object again while it is still being read gives null in that place, and the
    // members beside it are kept. The three rows close the loop through a member, through an array
    // element and through a child in between.
    EXPECT_EQ(describe(roundTrip(eval(QStringLiteral("(function () { var o = {a: 1}; o.self = o; return o; })()")))), "{\"a\":1,\"self\":null}");
    EXPECT_EQ(describe(roundTrip(eval(QStringLiteral("(function () { var l = [1]; l.push(l); return l; })()")))), "[1,null]");
    EXPECT_EQ(describe(roundTrip(eval(QStringLiteral("(function () { var p = {}; p.c = {back: p}; return p; })()")))), "{\"c\":{\"back\":null}}");
}

TEST_F(QjsConvert, ModuleCyclesAreCutToNull)
{
    KJsonObject* object = KJsonObject::create();
    object->setInt(QStringLiteral("a"), 1);
    // The object now holds a reference to itself, so the Release below could not free it alone.
    object->setValue(QStringLiteral("self"), KJSVariant::fromUnknown(object));
    EXPECT_EQ(describe(page->toScript(KJSVariant::fromUnknown(object))), "{\"a\":1,\"self\":null}");
    object->clear(); // break the reference cycle
    object->Release();
}

// Nested arrays around 0, `levels` deep, built on the page.
QString nested(int levels)
{
    // Zero levels give the bare 0, and 3 give [[[0]]].
    return QStringLiteral("(function () { var v = 0; for (var i = 0; i < %1; ++i) v = [v]; return v; })()").arg(levels);
}

// How many arrays deep the description goes, and what sits innermost.
std::pair<int, std::string> depthOf(const std::string& description)
{
    // Counts the opening brackets at the front and takes as many off the end, which holds for a
    // chain of arrays with one element each. "[[null]]" has 8 characters and 2 levels, so 4
    // characters are left from index 2: "null".
    int levels = 0;
    while (levels < int(description.size()) && description[size_t(levels)] == '[')
        ++levels;
    return {levels, description.substr(size_t(levels), description.size() - 2 * size_t(levels))};
}

// The array is built with the first number of levels and must arrive with the second, around the
// given innermost text.
struct DepthRow
{
    int levels;
    int keptLevels;
    const char* innermost;
};

TEST_F(QjsConvert, PageValuesAreCutBelowTheDepthBound)
{
    // Arrays down to the 64th level are kept with the plain value inside them, so 64 levels still
    // show 0. With 65, the innermost array itself becomes null. At 200 the result is the same, as
    // all that lies below the first cut is gone with it.
    const DepthRow rows[] = {
        {63, 63, "0"},
        {64, 64, "0"},
        {65, 64, "null"},
        {200, 64, "null"},
    };
    for (const DepthRow& row : rows) {
        // The module value is described after going back to the page, which has the same bound, so
        // the way back takes nothing more away from the 64 levels that are left.
        const KJSVariant value = page->fromScript(eval(nested(row.levels)));
        EXPECT_EQ(depthOf(describe(page->toScript(value))), std::make_pair(row.keptLevels, std::string(row.innermost)))
            << row.levels;
    }
}

TEST_F(QjsConvert, ModuleValuesAreCutBelowTheDepthBound)
{
    const DepthRow rows[] = {
        {64, 64, "0"},
        {65, 64, "null"},
        {66, 64, "null"},
    };
    for (const DepthRow& row : rows) {
        KJSVariant value = KJSVariant::fromInt(0);
        // Builds from the inside outwards, each turn wrapping the value so far in an array of one
        // element. No page value is involved, so a cut seen here was made by toScript.
        for (int i = 0; i < row.levels; ++i) {
            SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
            LONG index = 0;
            SafeArrayPutElement(array, &index, &value.raw());
            KJSVariant outer;
            outer.raw().vt = VT_ARRAY | VT_VARIANT;
            outer.raw().parray = array;
            // Replaces the inner value, of which the new array already has its own copy.
            value = outer;
        }
        EXPECT_EQ(depthOf(describe(page->toScript(value))), std::make_pair(row.keptLevels, std::string(row.innermost)))
            << row.levels;
    }
}

// The suite runs in a zone east of UTC (see CMakeLists.txt), where local clock time differs.
TEST_F(QjsConvert, DatesArriveAsUtcTextWithTheirOffset)
{
    // The rows are the epoch itself, a time with odd milliseconds, and one day (86400000 ms)
    // before the epoch, where a negative count must still give the right date.
    const struct
    {
        qint64 ms;
        const char* text;
    } rows[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1000000000123, "2001-09-09T01:46:40.123Z"},
        {-86400000, "1969-12-31T00:00:00.000Z"},
    };
    for (const auto& row : rows) {
        const KJSVariant value = page->fromScript(eval(QStringLiteral("new Date(%1)").arg(row.ms)));
        ASSERT_EQ(value.vt(), VT_BSTR);
        EXPECT_EQ(value.bstrText().toStdString(), row.text);
        // The Z makes Qt read the text as UTC, so it gives back the same milliseconds in any zone.
        EXPECT_EQ(QDateTime::fromString(value.bstrText(), Qt::ISODateWithMs).toMSecsSinceEpoch(), row.ms);
    }
}

// A time past what a Date holds, or one the UTC text has no form for (past the year
// 9999), is the empty text, as an invalid Date is: the page's own Dates here, and any time
// given to the conversion both cores share (the web core's wire times go there unchecked).
TEST_F(QjsConvert, DatesWithoutTextArriveAsTheEmptyText)
{
    // 8.64e15 ms is the largest time a Date can hold: valid, but far past the year 9999, so it has
    // no text here. 1e300 is over that limit and makes the Date invalid from the start.
    for (const char* source : {"new Date(NaN)", "new Date(1e300)", "new Date(8.64e15)", "new Date(-8.64e15)"}) {
        const KJSVariant value = page->fromScript(eval(QString::fromUtf8(source)));
        ASSERT_EQ(value.vt(), VT_BSTR) << source;
        EXPECT_EQ(value.bstrText(), QString()) << source;
    }
    // 36893488147419103232 is 2^65, more than a 64-bit integer holds, so the range has to be
    // settled while the time is still a double. 8.64e15 + 1 is below 2^53 and therefore exact,
    // just one millisecond over the limit.
    for (double time : {1e300, -1e300, 36893488147419103232.0, 8.64e15 + 1, std::nan("")}) {
        const KJSVariant value = orvlite::dateFromPage(time);
        ASSERT_EQ(value.vt(), VT_BSTR) << time;
        EXPECT_EQ(value.bstrText(), QString()) << time;
    }
}

TEST_F(QjsConvert, LargeArraysAndObjectsRoundTrip)
{
    // Every seventh element is a string, so the array mixes types along its whole length.
    const QJSValue back = roundTrip(eval(QStringLiteral(
        "(function () { var a = []; for (var i = 0; i < 100000; ++i) a.push(i % 7 ? i : String(i)); return a; })()")));
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.property(QStringLiteral("length")).toInt(), 100000);
    EXPECT_EQ(back.property(99999).toInt(), 99999);
    // 99995 is 7 * 14285 and so one of the strings, while 99999 above leaves a remainder and is a
    // number.
    EXPECT_TRUE(back.property(99995).isString());
    const QJSValue object = roundTrip(eval(QStringLiteral(
        "(function () { var o = {}; for (var i = 0; i < 10000; ++i) o['k' + i] = i; return o; })()")));
    const QJSValue keys = page->engine()->evaluate(QStringLiteral("Object.keys")).call({object});
    EXPECT_EQ(keys.property(QStringLiteral("length")).toInt(), 10000);
    // The last name being k9999 shows that the members kept their order of insertion; sorted as
    // text k9999 would also be last, but the count above and the look-up below rule out lost
    // members.
    EXPECT_EQ(keys.property(9999).toString(), QStringLiteral("k9999"));
    EXPECT_EQ(object.property(QStringLiteral("k4321")).toInt(), 4321);
}

TEST_F(QjsConvert, FunctionsAreHeldAndComeBackAsThemselves)
{
    const QJSValue function = eval(QStringLiteral("(function () { return 42; })"));
    {
        const KJSVariant holder = page->fromScript(function);
        EXPECT_EQ(page->heldFunctionCount(), 1);
        // Strict equality means the very same function object, not a wrapper that behaves like it.
        EXPECT_TRUE(page->toScript(holder).strictlyEquals(function));
        EXPECT_TRUE(page->functionOf(holder).strictlyEquals(function));

        // A second page of the same core, so a look-up that ignored which page made the holder
        // would wrongly succeed.
        KQjsPage* other = core.createPage(QStringLiteral("view_u"));
        EXPECT_TRUE(other->toScript(holder).isUndefined()); // another page's function is not this page's
        delete other;
    }
    // The holder went out of scope at the brace above, and with it the page's hold on the
    // function; no garbage collection has to run first.
    EXPECT_EQ(page->heldFunctionCount(), 0);
}

TEST_F(QjsConvert, HeldFunctionsReleasedInAnyOrderKeepTheirOwnFunction)
{
    // Holders go in any order (first, middle, last); each one left still finds its own.
    const int count = 6;
    std::vector<QJSValue> functions;
    // Behind pointers, so that any single holder can be destroyed at a chosen moment while the
    // others stay where they are.
    std::vector<std::unique_ptr<KJSVariant>> holders;
    for (int i = 0; i < count; ++i) {
        functions.push_back(eval(QStringLiteral("(function () { return %1; })").arg(i)));
        holders.push_back(std::make_unique<KJSVariant>(page->fromScript(functions.back())));
    }
    // The holders left are 0, 1, 3, 4, 5, then 0, 1, 3, 4, then 1, 3, 4, so the count goes 5, 4,
    // 3. Each removal is followed by a look at all that remain, which would catch one that was
    // moved without its holder being told.
    for (const int gone : {2, 5, 0}) {
        holders[size_t(gone)].reset();
        int left = 0;
        for (int i = 0; i < count; ++i) {
            if (!holders[size_t(i)])
                continue;
            ++left;
            const QJSValue held = page->functionOf(*holders[size_t(i)]);
            EXPECT_TRUE(held.strictlyEquals(functions[size_t(i)])) << "holder " << i << " after " << gone;
            // Each function returns its own number, so the call also shows that the one found
            // still runs and is the right one.
            EXPECT_EQ(page->callFunction(held, {}).toInt(), i);
        }
        EXPECT_EQ(page->heldFunctionCount(), left);
    }

    // Holders that outlive their page keep nothing of it: another page answers undefined
    // for them, and releasing them later is safe.
    KQjsPage* other = core.createPage(QStringLiteral("view_u"));
    const KJSVariant outliving = other->fromScript(other->engine()->evaluate(QStringLiteral("(function () {})")));
    EXPECT_EQ(other->heldFunctionCount(), 1);
    // The holder is still alive here and is destroyed at the end of the test, after its page.
    delete other;
    EXPECT_TRUE(page->toScript(outliving).isUndefined());
    EXPECT_TRUE(page->functionOf(outliving).isUndefined());
}

TEST_F(QjsConvert, HostObjectsOfTheEngineArriveAsNull)
{
    QObject object;
    // Without this the engine may take ownership of an object that has no parent and delete it
    // when collecting garbage, though it lives on the stack.
    QQmlEngine::setObjectOwnership(&object, QQmlEngine::CppOwnership);
    const QJSValue wrapped = page->engine()->newQObject(&object);
    // The module gets null and not an object listing the QObject's properties and methods.
    EXPECT_EQ(page->fromScript(wrapped).vt(), VT_NULL);
}

TEST_F(QjsConvert, TextCrossesWithEveryCodeUnit)
{
    // A leading U+FEFF or U+FFFE is text, not a byte-order mark; lone surrogates and NULs stay.
    const char* texts[] = {"'\\ufeffhello'", "'\\ufffehello'", "'\\ufeff'", "'\\ud800x'", "'x\\udc00'", "'a\\u0000\\ufeff'"};
    for (const char* text : texts) {
        const QJSValue value = eval(QString::fromUtf8(text));
        ASSERT_TRUE(value.isString()) << text;
        // Strict equality of strings compares code unit by code unit, so a dropped mark or a
        // replaced surrogate fails here.
        EXPECT_TRUE(roundTrip(value).strictlyEquals(value)) << text << " as a value";
        // The one arg call fills both places, so the text is the name and the value of the same
        // member.
        const QJSValue named = eval(QStringLiteral("(function () { var o = {}; o[%1] = %1; return o; })()").arg(QString::fromUtf8(text)));
        // Both values are made globals so that the page itself compares the names, without another
        // conversion to QString in between.
        page->engine()->globalObject().setProperty(QStringLiteral("sent"), value);
        page->engine()->globalObject().setProperty(QStringLiteral("back"), roundTrip(named));
        EXPECT_TRUE(eval(QStringLiteral("Object.keys(back).length === 1 && Object.keys(back)[0] === sent && back[sent] === sent")).toBool())
            << text << " as a member name";

        const QString units = value.toString();
        // The text starts here as a QString, so this tests the way to the page alone; above, two
        // errors that cancel out could pass.
        EXPECT_TRUE(page->toScript(KJSVariant::fromString(units)).strictlyEquals(value)) << text << " from the module";
    }
}

TEST_F(QjsConvert, ModuleMembersBecomeOwnDataPropertiesOfAnyName)
{
    // As JSON.parse makes them: "__proto__" plants no prototype, and setters a page put on
    // Object.prototype do not run.
    eval(QStringLiteral("(function (global) { global.trapped = 0; Object.defineProperty(Object.prototype, 'trap', "
                        "{set: function () { ++global.trapped; }, get: function () { return 'inherited'; }, configurable: true}); "
                        "Object.prototype.get = function () {}; })(this)"));
    // Object.prototype now has a get function, which any descriptor written as a plain {value:
    // ...} literal inherits. defineProperty refuses a descriptor with both a value and a getter,
    // so members defined through such literals would fail.
    KJsonObject* planted = KJsonObject::create();
    planted->setBool(QStringLiteral("polluted"), true);
    KJsonObject* object = KJsonObject::create();
    object->setValue(QStringLiteral("__proto__"), KJSVariant::fromUnknown(planted));
    object->setString(QStringLiteral("toString"), QStringLiteral("shadow"));
    object->setInt(QStringLiteral("trap"), 7);
    object->setInt(QStringLiteral("constructor"), 1);
    // The member has its own reference by now, so this returns just the one from create.
    planted->Release();
    page->engine()->globalObject().setProperty(QStringLiteral("d"), page->toScript(KJSVariant::fromUnknown(object)));
    object->Release();
    // The same four members in the same order, made by the page's own parser, are the model for
    // names, order and attributes.
    page->engine()->globalObject().setProperty(
        QStringLiteral("p"), eval(QStringLiteral("JSON.parse('{\"__proto__\":{\"polluted\":true},\"toString\":\"shadow\",\"trap\":7,\"constructor\":1}')")));

    // If "__proto__" had set the prototype, the first check would fail and "polluted" would be
    // inherited by d. It has to be an own member instead, holding the planted object. A nonzero
    // count in "trapped" would mean that a member was assigned and not defined.
    const struct
    {
        const char* check;
    } rows[] = {
        {"Object.getPrototypeOf(d) === Object.prototype"},
        {"d.polluted === undefined"},
        {"Object.prototype.hasOwnProperty.call(d, '__proto__') && d.__proto__.polluted === true"},
        {"d.toString === 'shadow' && d.trap === 7 && d.constructor === 1"},
        {"trapped === 0"},
        {"JSON.stringify(Object.getOwnPropertyNames(d)) === JSON.stringify(Object.getOwnPropertyNames(p))"},
        {"Object.getOwnPropertyNames(d).every(function (k) { var a = Object.getOwnPropertyDescriptor(d, k), "
         "b = Object.getOwnPropertyDescriptor(p, k); return a.writable === b.writable && a.enumerable === b.enumerable "
         "&& a.configurable === b.configurable; })"},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(eval(QString::fromUtf8(row.check)).toBool()) << row.check;
    // Can be deleted because the trap was defined as configurable; otherwise it would stay for the
    // rest of the page's life.
    eval(QStringLiteral("(function () { delete Object.prototype.trap; delete Object.prototype.get; })()"));
}

// Containers are filled in place: no setter a page planted on Object.prototype or on
// Array.prototype runs, for names and indexes alike, and the members come in the order
// the page's JSON.parse gives the same members.
TEST_F(QjsConvert, ModuleContainersRunNoInheritedSetter)
{
    // (JSON.parse itself would run the setter of an index member.)
    page->engine()->globalObject().setProperty(
        QStringLiteral("p"), eval(QStringLiteral("JSON.parse('{\"k\":1,\"4294967295\":2,\"1\":3,\"0\":4}')")));
    eval(QStringLiteral("(function (global) { global.trapped = []; "
                        "['0', '1', '4294967295', 'k'].forEach(function (key) { "
                        "  [Object.prototype, Array.prototype].forEach(function (proto) { "
                        "    Object.defineProperty(proto, key, {set: function () { global.trapped.push(key); }, configurable: true}); "
                        "  }); }); })(this)"));
    // The list goes into the object below, so indexes are tested in an array as well as in an
    // object. Its elements are 10 and 11.
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    for (LONG i = 0; i < 2; ++i) {
        KJSVariant element = KJSVariant::fromInt(int(i) + 10);
        SafeArrayPutElement(list, &i, &element.raw());
    }
    KJSVariant array;
    array.raw().vt = VT_ARRAY | VT_VARIANT;
    array.raw().parray = list;
    KJsonObject* object = KJsonObject::create();
    // Set in the same order as in the parsed text, so that any difference in the key order comes
    // from how the object is filled. 0 and 1 are array indexes and go first in rising order;
    // 4294967295 is 2^32 - 1, one past the largest array index, and is ordered as a plain name.
    object->setInt(QStringLiteral("k"), 1);
    object->setInt(QStringLiteral("4294967295"), 2);
    object->setInt(QStringLiteral("1"), 3);
    object->setInt(QStringLiteral("0"), 4);
    object->setValue(QStringLiteral("list"), array);
    page->engine()->globalObject().setProperty(QStringLiteral("d"), page->toScript(KJSVariant::fromUnknown(object)));
    // The page's value is complete by now; the checks below use it after the module's object has
    // been released.
    object->Release();

    // The list has no counterpart in the parsed object and was set last, so its name is added at
    // the end of the expected keys. The own-property checks matter because an inherited setter
    // would swallow an assignment and leave no member at that index.
    const char* checks[] = {
        "trapped.length === 0",
        "JSON.stringify(Object.keys(d)) === JSON.stringify(Object.keys(p).concat(['list']))",
        "d[0] === 4 && d[1] === 3 && d['4294967295'] === 2 && d.k === 1",
        "['0', '1', '4294967295', 'k'].every(function (k) { var a = Object.getOwnPropertyDescriptor(d, k); "
        "return a && a.writable && a.enumerable && a.configurable && !a.set; })",
        "Array.isArray(d.list) && d.list.length === 2 && d.list[0] === 10 && d.list[1] === 11",
        "d.list.hasOwnProperty(0) && d.list.hasOwnProperty(1)",
    };
    for (const char* check : checks)
        EXPECT_TRUE(eval(QString::fromUtf8(check)).toBool()) << check;
    eval(QStringLiteral("['0', '1', '4294967295', 'k'].forEach(function (key) { "
                        "delete Object.prototype[key]; delete Array.prototype[key]; })"));
}

// A page object is read by its own string-keyed members in the engine's order (indexes
// first), hidden ones included, each through its getter; a getter or a trap that throws
// leaves that part undefined (or the object without members) and nothing thrown behind.
TEST_F(QjsConvert, PageObjectsAreReadByTheirOwnMembers)
{
    // The describer lists enumerable members, so "hidden" in the first result shows both that it
    // was read and that it came back as an ordinary member. In the second row index 2 moves to the
    // front, the symbol is left out, and 4294967295 keeps its place as a name. A failing getter
    // costs its own member alone: "after" is still read.
    const RoundTrip rows[] = {
        {"Object.defineProperty({a: 1}, 'hidden', {value: 2, enumerable: false})", "{\"a\":1,\"hidden\":2}"},
        {"(function () { var o = {b: 1}; o[Symbol('s')] = 2; o[2] = 'two'; o.a = 3; o['4294967295'] = 4; return o; })()",
         "{\"2\":\"two\",\"b\":1,\"a\":3,\"4294967295\":4}"},
        {"({get g() { return 5; }})", "{\"g\":5}"},
        {"({get t() { throw new Error('x'); }, after: 1})", "{\"t\":undefined,\"after\":1}"},
        {"Object.defineProperty([1, 2, 3], 1, {get: function () { throw 1; }})", "[1,undefined,3]"},
        {"new Proxy({a: 1}, {ownKeys: function () { throw new Error('no'); }})", "{}"},
        {"new Proxy({a: 1}, {get: function (t, k) { if (k === 'a') throw new Error('no'); return t[k]; }})",
         "{\"a\":1}"}, // read from the target: no ownKeys trap
        {"JSON.parse('{\"__proto__\":{\"x\":1},\"y\":2}')", "{\"__proto__\":{\"x\":1},\"y\":2}"},
    };
    for (const RoundTrip& row : rows) {
        EXPECT_EQ(describe(roundTrip(eval(QString::fromUtf8(row.source)))), row.expected) << row.source;
        // Any further program will do here: an exception still pending in the engine would spoil
        // this evaluation instead of the row that caused it.
        EXPECT_EQ(eval(QStringLiteral("1 + 1")).toInt(), 2) << "nothing left thrown after " << row.source;
    }

    // A large object with names and indexes mixed comes back in the page's own order.
    const QJSValue sent = eval(QStringLiteral(
        "(function () { var o = {}; for (var i = 0; i < 3000; ++i) o[i % 2 ? 'k' + (3000 - i) : i * 7] = i; return o; })()"));
    // Even i give the indexes 0, 14, 28 up to 20986, and odd i give the names k2999 down to k1,
    // 1500 of each and none repeated. The names are added in falling order, so a result sorted by
    // name would not match.
    page->engine()->globalObject().setProperty(QStringLiteral("sent"), sent);
    page->engine()->globalObject().setProperty(QStringLiteral("back"), roundTrip(sent));
    // The joined keys compare the order, and the last part compares each value under its name.
    EXPECT_TRUE(eval(QStringLiteral("Object.keys(back).length === 3000 && Object.keys(back).join() === Object.keys(sent).join() "
                                    "&& Object.keys(back).every(function (k) { return back[k] === sent[k]; })"))
                    .toBool());
}

} // namespace
