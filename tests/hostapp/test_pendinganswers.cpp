// Answers the host's services queue count as pending until they have run or were dropped
// with their receiver: the host program keeps a page alive while any is still due.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <hostapp/kpendinganswers.h>
#include <hostapp/kprivilegeresource.h>
#include <hostapp/kprivilegeservice.h>

namespace {

// Each row asks one service for an answer on behalf of receiver, counting its calls.
struct Service
{
    const char* name;
    void (*ask)(QObject* receiver, int* calls);
};

const Service services[] = {
    {"privilege resource",
     [](QObject* receiver, int* calls) {
         KPrivilegeResource resource(nullptr); // the answer needs only its receiver
         resource.getQelminConfigAsync(QStringLiteral("id"), QStringLiteral("task_pane"), receiver,
                                       [calls](QelminStatus, QList<QJsonObject>) { ++*calls; }, false, 0, {},
                                       true);
     }},
    {"privilege service",
     [](QObject* receiver, int* calls) {
         KPrivilegeService service(nullptr);
         service.queryPrivilegesAsync({QStringLiteral("ai_points_cn")}, receiver,
                                      [calls](QObject*, const KPrivilegeInfoMap&) { ++*calls; });
     }},
};

} // namespace

TEST(PendingAnswers, CountedUntilDeliveredOrDropped)
{
    for (const Service& s : services) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(hostapp::pendingAnswers(), 0);

        int calls = 0;
        QObject receiver;
        s.ask(&receiver, &calls);
        s.ask(&receiver, &calls);
        EXPECT_EQ(hostapp::pendingAnswers(), 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(hostapp::pendingAnswers(), 0);

        // A receiver gone before its answer: nothing runs, and nothing stays due.
        int dropped = 0;
        auto* gone = new QObject;
        s.ask(gone, &dropped);
        EXPECT_EQ(hostapp::pendingAnswers(), 1);
        delete gone;
        QCoreApplication::processEvents();
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(hostapp::pendingAnswers(), 0);
    }
}
