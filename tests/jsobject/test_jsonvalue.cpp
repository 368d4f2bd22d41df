// KJSONValue: member order, replacement, getters and the interface identities.

#include <gtest/gtest.h>

#include <orvlite/kjsapiutil.h>

#include "jsobject/kcomptr.h"
#include "jsobject/kjsonvalue.h"
#include "jstestkit.h"

namespace {

KComPtr<KJSONValue> newValue()
{
    return KComPtr<KJSONValue>(new KJSONValue);
}

} // namespace

// Members are kept sorted by name, so "a" leads the keys although "b" was set first. Three sets
// leave two members, because the second "b" overwrites the first.
TEST(JsonValue, SettingANameTwiceKeepsOneMemberWithTheSecondValue)
{
    auto v = newValue();
    v->setString("b", "first");
    v->setInt("a", 1);
    v->setString("b", "second");
    EXPECT_EQ(v->size(), 2);
    EXPECT_EQ(v->getString("b", ""), "second");
    QStringList keys;
    v->getKeys(keys);
    EXPECT_EQ(keys, QStringList({"a", "b"})); // name order
}

// getEntries returns 0 for success, not the number of entries written. The caller's count is an
// upper limit: with three members and room for five, only slots 0 to 2 are filled.
TEST(JsonValue, EntriesComeInNameOrderAndNeverPastTheMembers)
{
    auto v = newValue();
    v->setInt("zeta", 3);
    v->setInt("alpha", 1);
    v->setInt("mid", 2);
    KJSVariant names[5], values[5];
    EXPECT_EQ(v->getEntries(5, names, values), 0);
    EXPECT_EQ(names[0].bstrText(), "alpha");
    EXPECT_EQ(values[0].raw().lVal, 1);
    EXPECT_EQ(names[2].bstrText(), "zeta");
    EXPECT_EQ(names[3].vt(), VT_EMPTY);
    EXPECT_EQ(values[4].vt(), VT_EMPTY);

    // With room for less than the members, the call stops at the limit and hands out the first
    // name in order.
    KJSVariant one[1], oneValue[1];
    v->getEntries(1, one, oneValue);
    EXPECT_EQ(one[0].bstrText(), "alpha");
}

// The default covers a member that is absent, null or empty. A member that holds something else
// but can't be converted yields the type's zero instead: "abc" reads as 0, 0.0 or false, even when
// the default is 9, 7 or true.
TEST(JsonValue, GettersUseDefaultsAndConvert)
{
    auto v = newValue();
    v->setInt("five", 5);
    v->setString("text", "12");
    v->setString("word", "abc");
    v->setBool("yes", true);
    v->setDouble("half", 2.5);
    v->setValue("null", KJSVariant::null());
    v->setValue("empty", KJSVariant());

    EXPECT_EQ(v->getString("five", "d"), "5");
    EXPECT_EQ(v->getString("absent", "d"), "d");
    EXPECT_EQ(v->getString("null", "d"), "d");
    EXPECT_EQ(v->getString("empty", "d"), "d");
    EXPECT_EQ(v->getInt("text", 9), 12);
    EXPECT_EQ(v->getInt("word", 9), 0); // failed conversion
    EXPECT_EQ(v->getInt("absent", 9), 9);
    EXPECT_TRUE(v->getBool("yes", false));
    EXPECT_TRUE(v->getBool("five", false));
    EXPECT_FALSE(v->getBool("word", true));
    EXPECT_TRUE(v->getBool("absent", true));
    EXPECT_DOUBLE_EQ(v->getDouble("half", 0), 2.5);
    EXPECT_DOUBLE_EQ(v->getDouble("word", 7), 0.0);
    EXPECT_DOUBLE_EQ(v->getDouble("null", 7), 7.0);

    KJSVariant hostObject;
    // A host type code has no text form, so it counts as a failed conversion and gives "" rather
    // than "d".
    hostObject.raw().vt = 0x8004;
    v->setValue("host", hostObject);
    EXPECT_EQ(v->getString("host", "d"), "");
}

TEST(JsonValue, GetObject)
{
    auto v = newValue();
    auto inner = newValue();
    inner->setString("k", "v");
    v->setValue("obj", KJSVariant::fromUnknown(inner.get()));
    v->setInt("num", 1);
    KJSVariant nullUnknown;
    nullUnknown.raw().vt = VT_UNKNOWN;
    v->setValue("nullobj", nullUnknown);

    // A null output pointer is refused even though "obj" exists and holds an object.
    EXPECT_EQ(v->getObject("obj", nullptr), E_FAIL);
    // Starts as a non-null junk address, so the null checks prove that a failing call overwrites
    // the output.
    IJSONValue* out = reinterpret_cast<IJSONValue*>(0x1);
    for (const char* name : {"num", "absent", "nullobj"}) {
        EXPECT_EQ(v->getObject(name, &out), E_FAIL) << name;
        EXPECT_EQ(out, nullptr) << name;
    }
    ASSERT_EQ(v->getObject("obj", &out), S_OK);
    EXPECT_EQ(out->getString("k", ""), "v");
    // getObject hands out a reference that the caller has to release.
    out->Release();
}

TEST(JsonValue, GetValueMovesACopyOut)
{
    auto v = newValue();
    v->setString("s", "text");
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(v->getValue("s", &out), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const ushort*>(out.bstrVal)), "text");
    EXPECT_EQ(v->getString("s", ""), "text"); // the member keeps its value
    // Frees the BSTR that now belongs to the caller and leaves VT_EMPTY, so the same VARIANT can
    // serve the next call.
    VariantClear(&out);
    EXPECT_EQ(v->getValue("absent", &out), E_FAIL);
}

TEST(JsonValue, AnswersItsThreeInterfaceIds)
{
    auto v = newValue();
    const IID other = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    for (const IID& iid : {IID_IJSONValue, IID_IUnknown, IID_IJSONValueBase}) {
        void* out = nullptr;
        EXPECT_EQ(v->QueryInterface(iid, &out), S_OK);
        ASSERT_NE(out, nullptr);
        // A successful query adds a reference, which has to be given back on each turn.
        static_cast<IUnknown*>(out)->Release();
    }
    // Preset to junk so the null check shows that a refused query clears the output.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(v->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(v->QueryInterface(IID_IJSExtentionObject, &out), E_NOINTERFACE);
}

TEST(JsonValue, ClearAndMapsRoundTrip)
{
    // The nested map is stored as a value of its own and has to come back as a map, not as text.
    KComPtr<KJSONValue> v(KJSONValue::fromMap({{"task_id", "t"}, {"n", 3}, {"inner", QVariantMap{{"a", true}}}}));
    const QVariantMap map = KJSApiUtil::v8JsonValueToQVariantMap(v.get());
    EXPECT_EQ(map.value("task_id").toString(), "t");
    EXPECT_EQ(map.value("n").toInt(), 3);
    EXPECT_TRUE(map.value("inner").toMap().value("a").toBool());
    EXPECT_TRUE(v->contains("n"));
    v->clear();
    EXPECT_EQ(v->size(), 0);
    EXPECT_FALSE(v->contains("n"));
}
