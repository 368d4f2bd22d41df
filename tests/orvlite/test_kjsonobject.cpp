// The host's JSON object: members keep their first position, names are found by index.

#include <gtest/gtest.h>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>

namespace {

using orvlite::KJsonObject;

QStringList keysOf(KJsonObject* object)
{
    QStringList keys;
    object->getKeys(keys);
    return keys;
}

TEST(KJsonObject, ReplacingAMemberKeepsItsPlace)
{
    KJsonObject* object = KJsonObject::create();
    object->setInt(QStringLiteral("b"), 1);
    object->setInt(QStringLiteral("a"), 2);
    object->setString(QStringLiteral("b"), QStringLiteral("again"));
    EXPECT_EQ(keysOf(object), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(object->size(), 2);
    EXPECT_EQ(object->getString(QStringLiteral("b"), QString()), QStringLiteral("again"));
    EXPECT_EQ(object->getInt(QStringLiteral("a"), 0), 2);
    EXPECT_FALSE(object->contains(QStringLiteral("c")));
    EXPECT_EQ(object->getInt(QStringLiteral("c"), -7), -7);
    object->Release();
}

TEST(KJsonObject, ClearForgetsEveryName)
{
    KJsonObject* object = KJsonObject::create();
    for (int i = 0; i < 5; ++i)
        object->setInt(QStringLiteral("k%1").arg(i), i);
    object->clear();
    EXPECT_EQ(object->size(), 0);
    EXPECT_FALSE(object->contains(QStringLiteral("k3")));
    object->setInt(QStringLiteral("k3"), 33);
    object->setInt(QStringLiteral("k0"), 30);
    EXPECT_EQ(keysOf(object), (QStringList{QStringLiteral("k3"), QStringLiteral("k0")}));
    EXPECT_EQ(object->getInt(QStringLiteral("k3"), 0), 33);
    EXPECT_EQ(object->getInt(QStringLiteral("k0"), 0), 30);
    object->Release();
}

TEST(KJsonObject, MembersAreFoundAtEverySize)
{
    // Small objects are scanned and larger ones indexed: both ways, and across the change,
    // around a clear too, every name is found once in its first place.
    for (int n : {1, 8, 9, 10, 17}) {
        KJsonObject* object = KJsonObject::create();
        for (int round = 0; round < 2; ++round) {
            QStringList expected;
            for (int i = 0; i < n; ++i) {
                object->setInt(QStringLiteral("k%1").arg(i), i);
                expected.append(QStringLiteral("k%1").arg(i));
            }
            for (int i = n - 1; i >= 0; --i)
                object->setValue(QStringLiteral("k%1").arg(i), KJSVariant::fromInt(100 + i));
            EXPECT_EQ(keysOf(object), expected) << n;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(object->getInt(QStringLiteral("k%1").arg(i), -1), 100 + i) << n << " k" << i;
            EXPECT_FALSE(object->contains(QStringLiteral("k%1").arg(n))) << n;
            object->clear();
            EXPECT_FALSE(object->contains(QStringLiteral("k0"))) << n;
        }
        object->Release();
    }
}

TEST(KJsonObject, AppendedMembersAreFoundLikeSetOnes)
{
    // Members appended without a look-up, before and after the index was first read: each
    // is found, a later set of one replaces it in its place, a new name goes last.
    for (int n : {3, 9, 40}) {
        KJsonObject* object = KJsonObject::create();
        QStringList expected;
        for (int i = 0; i < n; ++i) {
            object->append(QStringLiteral("k%1").arg(i), KJSVariant::fromInt(i));
            expected.append(QStringLiteral("k%1").arg(i));
            if (i == n / 2) {
                EXPECT_EQ(object->getInt(QStringLiteral("k0"), -1), 0) << n;
            }
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(object->getInt(QStringLiteral("k%1").arg(i), -1), i) << n << " k" << i;
        EXPECT_FALSE(object->contains(QStringLiteral("k%1").arg(n))) << n;
        object->setInt(QStringLiteral("k%1").arg(n - 1), -5);
        object->setInt(QStringLiteral("new"), 7);
        expected.append(QStringLiteral("new"));
        EXPECT_EQ(keysOf(object), expected) << n;
        EXPECT_EQ(object->getInt(QStringLiteral("k%1").arg(n - 1), 0), -5) << n;
        EXPECT_EQ(object->getInt(QStringLiteral("new"), 0), 7) << n;
        object->clear();
        object->append(QStringLiteral("k1"), KJSVariant::fromInt(11));
        EXPECT_EQ(object->getInt(QStringLiteral("k1"), 0), 11) << n;
        EXPECT_FALSE(object->contains(QStringLiteral("k0"))) << n;
        object->Release();
    }
}

TEST(KJsonObject, ItsMapHoldsEveryMemberUnderItsName)
{
    // Names in no order (code-unit order puts "B" before "a" and "k10" before "k2"), set
    // and set again: the map is the one plain inserts of the same members make.
    KJsonObject* object = KJsonObject::create();
    QVariantMap expected;
    const auto set = [&](const QString& name, int value) {
        object->setInt(name, value);
        expected.insert(name, value);
    };
    for (int i = 39; i >= 0; --i)
        set(QStringLiteral("k%1").arg((i * 7) % 40), i);
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("B"), QString(QChar(0xD800)), QString(), QStringLiteral("k2")})
        set(name, int(name.size()) + 100);
    const QVariantMap map = KJSApiUtil::v8JsonValueToQVariantMap(object);
    EXPECT_EQ(map, expected);
    EXPECT_EQ(map.size(), object->size());
    object->Release();
}

TEST(KJsonObject, ManyMembersAreFoundInTheirOrder)
{
    KJsonObject* object = KJsonObject::create();
    for (int i = 0; i < 20000; ++i)
        object->setInt(QStringLiteral("key%1").arg(i), i);
    object->setInt(QStringLiteral("key123"), -1);
    ASSERT_EQ(object->size(), 20000);
    QVector<KJSVariant> names(3), values(3);
    object->getEntries(3, names.data(), values.data());
    EXPECT_EQ(names.at(2).bstrText(), QStringLiteral("key2"));
    EXPECT_EQ(object->getInt(QStringLiteral("key19999"), 0), 19999);
    EXPECT_EQ(object->getInt(QStringLiteral("key123"), 0), -1);
    EXPECT_EQ(keysOf(object).at(123), QStringLiteral("key123"));
    object->Release();
}

} // namespace
