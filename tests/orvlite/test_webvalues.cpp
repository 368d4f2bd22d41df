// Numbers of the web core's wire that no id or time can be: what the page sent is nothing,
// never a cast out of range.

#include <gtest/gtest.h>

#include <orvlite/webcore.h>

#include <QJsonObject>

#include <limits>

#include "kwebvalues.h"

namespace {

using orvlite::KWebValues;

const double kHuge = 1e300;
const double kPast64 = 36893488147419103232.0; // 2^65

TEST(WebValues, IdsAndHandlesOutOfRangeNameNothing)
{
    const struct
    {
        double sent;
        quint64 id;
    } rows[] = {
        {1, 1},
        {9007199254740992.0, 9007199254740992ull}, // 2^53, the last whole number a page has
        {0, 0},
        {-1, 0},
        {1.5, 0},
        {kPast64, 0},
        {kHuge, 0},
        {-kHuge, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KWebValues::wireId(QJsonValue(row.sent)), row.id) << row.sent;
        EXPECT_EQ(KWebValues::wireHandle(QJsonValue(row.sent)), row.id <= 2147483647u ? int(row.id) : 0) << row.sent;
    }
    EXPECT_EQ(KWebValues::wireHandle(QJsonValue(2147483647.0)), 2147483647);
    EXPECT_EQ(KWebValues::wireHandle(QJsonValue(2147483648.0)), 0);
    EXPECT_EQ(KWebValues::wireId(QJsonValue(QStringLiteral("7"))), 0u);
}

TEST(WebValues, AFunctionOrTimeOutOfRangeArrivesAsNone)
{
    // No page is needed for these: nothing of the page is looked up.
    for (double id : {kHuge, kPast64, -1.0, 0.5}) {
        const KJSVariant value = KWebValues::fromWire(nullptr, QJsonObject{{"f", id}, {"k", 1}});
        EXPECT_EQ(value.vt(), VT_EMPTY) << id;
    }
    for (double time : {kHuge, -kHuge, kPast64, 8.64e15 + 1}) {
        const KJSVariant value = KWebValues::fromWire(nullptr, QJsonObject{{"t", time}});
        ASSERT_EQ(value.vt(), VT_BSTR) << time;
        EXPECT_EQ(value.bstrText(), QString()) << time;
    }
    const KJSVariant last = KWebValues::fromWire(nullptr, QJsonObject{{"t", 253402300799999.0}});
    EXPECT_EQ(last.bstrText().toStdString(), "9999-12-31T23:59:59.999Z");
}

} // namespace
