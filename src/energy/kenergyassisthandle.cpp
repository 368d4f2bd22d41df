/*
 * Answers the page's energy calls and pushes the energy state to it when the account's privileges
 * change. A call stores its callback under the page and a fixed key; the asynchronous answers
 * carry the page and look the callback up again, so the newest one of that kind is answered. The
 * fetched configuration stays in m_qelmin, which the privilege evaluation and the dialogs read, so
 * a successful getQelminConfig has to come before them. Callbacks and show positions are kept per
 * page, while m_qelmin and m_energy are shared by the pages.
 */
#include "kenergyassisthandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kcoreapplication.h>
#include <orvlite/kruntime.h>

#include "jsobject/kjsdelivery.h"
#include "kenergydialogs.h"
#include "kenergymarkers.h"
#include "kenergyusagedata.h"
#include "kjobjaienergy.h"

namespace {

// These keys form the second half of a key into m_pendingCallbacks. A page holds one callback
// under each, and storing another replaces it.
const QString kQelminKey = QStringLiteral("qelmin");
const QString kPrivilegeKey = QStringLiteral("privilege");
// Serves each dialog type: openDialog() stores the callback under it for "payDlg" and
// "privilegeDlg" too.
const QString kConsumeDlgKey = QStringLiteral("consumeDlg");

void callBack(const PendingJsCallBack& entry, bool success, const QString& message, const QVariantMap& data)
{
    kjs::deliver(entry, success, message, data, kjs::delivery::energyAnswer);
}

KAccountSdkProxy* accountService()
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    return app ? app->getAccountSDK() : nullptr;
}

} // namespace

KEnergyAssistHandle* KEnergyAssistHandle::instance()
{
    // Tested before the static below, so a call made too early returns null without constructing
    // the handle, and a later call can still make it. The constructor, which connects to the
    // account service, runs only once.
    if (!QCoreApplication::instance())
        return nullptr;
    static KEnergyAssistHandle handle;
    return &handle;
}

KEnergyAssistHandle::KEnergyAssistHandle()
{
    if (KAccountSdkProxy* account = accountService())
        connect(account, &KAccountSdkProxy::privilegeInfoChangedWithDetail, this,
                &KEnergyAssistHandle::onNotifyShowConsumeTip);
}

KEnergyAssistHandle::~KEnergyAssistHandle() = default;

// Stores the show position before the fetch, because later privilege answers and dialog reports
// for this page read it. A missing "show_position" is stored as an empty text.
int KEnergyAssistHandle::getQelminConfig(kjs::Call& call)
{
    KJObjAiEnergy::remember(call.object());
    const QString position = call.jsonMap().value(QStringLiteral("show_position")).toString();
    const PendingJsCallBack callback = call.pendingCallback(1);
    setShowPosition(callback.context, position);
    fetchQelminConfig(callback);
    return 0;
}

int KEnergyAssistHandle::updatePrivilegeInfo(kjs::Call& call)
{
    // Refuses before the object is remembered or a callback is stored, so a refused call leaves
    // the handle's state untouched.
    if (!kjs::functionService())
        return kEFail;
    KJObjAiEnergy::remember(call.object());
    queryPrivileges(call.pendingCallback(1), false);
    return 0;
}

int KEnergyAssistHandle::openCustomConfigDialog(kjs::Call& call)
{
    KJObjAiEnergy::remember(call.object());
    const QString dlgType = call.jsonMap().value(QStringLiteral("DlgType")).toString();
    // Also true when "DlgType" is missing, since an absent value reads as an empty text.
    if (dlgType.isEmpty()) {
        call.error(QStringLiteral("empty type"));
        return kEFail;
    }
    openDialog(dlgType, call.pendingCallback(1));
    return 0;
}

void KEnergyAssistHandle::setShowPosition(const JSCallContext& page, const QString& position)
{
    m_showPositions.insert(pageOf(page), position);
    m_lastShowPosition = position;
}

// Yields a default-made entry when nothing is stored; callers recognise it by its invalid context.
// Looking an entry up does not remove it.
PendingJsCallBack KEnergyAssistHandle::pendingCallback(const PageKey& page, const QString& key) const
{
    return m_pendingCallbacks.value(qMakePair(page, key));
}

void KEnergyAssistHandle::fetchQelminConfig(const PendingJsCallBack& callback)
{
    const PageKey page = pageOf(callback.context);
    m_pendingCallbacks.insert(qMakePair(page, kQelminKey), callback);
    KCoreApplication* app = KCoreApplication::coreInstance();
    KPrivilegeResource* resource = app ? app->getPrivilegeResource() : nullptr;
    if (!resource)
        return;
    // The answer may arrive after the handle is gone; the QPointer is null by then and the answer
    // is dropped. The lambda carries the page, not the callback, which is looked up on arrival.
    QPointer<KEnergyAssistHandle> self(this);
    resource->getQelminConfigAsync(
        QStringLiteral("AIZK1007"), QStringLiteral("ai_task_pane"), this,
        [self, page](QelminStatus status, const QList<QJsonObject>& configs) {
            if (self)
                self->onQelminConfigResult(page, status, configs);
        },
        false, 0, QVariantMap(), true);
}

void KEnergyAssistHandle::onQelminConfigResult(const PageKey& page, QelminStatus status,
                                               const QList<QJsonObject>& configs)
{
    const PendingJsCallBack entry = pendingCallback(page, kQelminKey);
    if (!kjs::functionService() || !entry.context.isValid())
        return;
    // Must stay ahead of configs.first(), which needs a list that is not empty. On failure
    // m_qelmin keeps the configuration fetched earlier.
    if (status != QelminSuccess || configs.isEmpty()) {
        callBack(entry, false, QStringLiteral("network error"), QVariantMap());
        return;
    }
    m_qelmin = energytip::Config::fromObject(configs.first());
    callBack(entry, true, QString(), m_qelmin.replyMap());
}

// Serves both a page's call and the account's change signal. The signal has no callback, so it
// stores nothing and cannot displace one a page is waiting on; the flag travels with the query so
// that the answer takes the matching route.
void KEnergyAssistHandle::queryPrivileges(const PendingJsCallBack& callback, bool fromNotification)
{
    const PageKey page = pageOf(callback.context);
    if (!fromNotification && callback.context.isValid())
        m_pendingCallbacks.insert(qMakePair(page, kPrivilegeKey), callback);
    KAccountSdkProxy* accounts = accountService();
    IAccount* account = accounts ? accounts->getAccount(QString()) : nullptr;
    IPrivilegeService* service = account ? account->privilegeService() : nullptr;
    if (!service)
        return;
    QPointer<KEnergyAssistHandle> self(this);
    service->queryPrivilegesAsync(energytip::queriedPrivilegeNames(), this,
                                  [self, page, fromNotification](QObject*, const KPrivilegeInfoMap& privileges) {
                                      if (self)
                                          self->onPrivilegeInfoResult(page, privileges, fromNotification);
                                  });
}

void KEnergyAssistHandle::onNotifyShowConsumeTip()
{
    queryPrivileges(PendingJsCallBack(), true);
}

void KEnergyAssistHandle::onPrivilegeInfoResult(const PageKey& page, const KPrivilegeInfoMap& privileges,
                                                bool fromNotification)
{
    if (!KJObjAiEnergy::rememberedObject() || !kjs::functionService())
        return;
    // A notification gets an empty target on purpose: deliverState() then sends the event instead
    // of calling a callback. It also has no page of its own, hence the last position named.
    const PendingJsCallBack target = fromNotification ? PendingJsCallBack() : pendingCallback(page, kPrivilegeKey);
    const QString showPosition = fromNotification ? m_lastShowPosition : m_showPositions.value(page);

    KCoreApplication* app = KCoreApplication::coreInstance();
    const energytip::Markers markers(app ? app->getUserId() : QString());
    const energytip::Decision decision(m_qelmin, markers);
    energytip::Decision::Outcome outcome =
        decision.evaluate(privileges, m_qelmin.showSwitch(showPosition), orvlite::KRuntime::appName(),
                          target.context.isValid(), QDateTime::currentSecsSinceEpoch(), m_energy);
    // When nothing was evaluated, the map still goes out, just without "collectInfo". The empty
    // map stands where deliverDialogReport() passes a dialog's report.
    if (outcome.evaluated)
        outcome.map.insert(QStringLiteral("collectInfo"),
                           energyusage::usageData(QVariantMap(), showPosition, m_energy));
    deliverState(target, outcome.map);
}

// Both routes use the energyAnswer rule with success and an empty message. A page's own query
// whose callback is no longer valid also ends up as the event.
void KEnergyAssistHandle::deliverState(const PendingJsCallBack& target, const QVariantMap& state)
{
    if (target.context.isValid()) {
        callBack(target, true, QString(), state);
        return;
    }
    if (KJObjAiEnergy* energy = KJObjAiEnergy::rememberedObject())
        energy->dispatchNative(QStringLiteral("notityShowConsumeTip"),
                               kjs::answerArguments(true, QString(), state, kjs::delivery::energyAnswer));
}

void KEnergyAssistHandle::openDialog(const QString& dlgType, const PendingJsCallBack& callback)
{
    const PageKey page = pageOf(callback.context);
    // Stored first, because the show methods receive only the page and read the callback back
    // through dialogCallback().
    m_pendingCallbacks.insert(qMakePair(page, kConsumeDlgKey), callback);
    if (dlgType == QLatin1String("payDlg"))
        showPayDialog(page);
    else if (dlgType == QLatin1String("privilegeDlg"))
        showConfiguredDialog(page, QStringLiteral("privilegeDialog"));
    else if (dlgType == QLatin1String("consumeDlg"))
        showConfiguredDialog(page, QStringLiteral("consumeDialog"));
}

// Asked before a dialog opens, so that none is shown when its outcome could not be reported to the
// page.
bool KEnergyAssistHandle::dialogCallback(const PageKey& page, PendingJsCallBack& entry) const
{
    // A copy: the host calls below may come back into this handle.
    entry = pendingCallback(page, kConsumeDlgKey);
    return entry.context.isValid() && kjs::functionService();
}

void KEnergyAssistHandle::showPayDialog(const PageKey& page)
{
    PendingJsCallBack entry;
    if (!dialogCallback(page, entry))
        return;
    const energydlg::Outcome outcome = energydlg::openPayDialog(m_qelmin);
    deliverDialogReport(page, entry, outcome);
}

void KEnergyAssistHandle::showConfiguredDialog(const PageKey& page, const QString& dialogName)
{
    PendingJsCallBack entry;
    if (!dialogCallback(page, entry))
        return;
    // Any name other than "consumeDialog" selects the privilege dialog.
    const auto dialog = dialogName == QLatin1String("consumeDialog") ? energydlg::ConfiguredDialog::Consume
                                                                      : energydlg::ConfiguredDialog::Privilege;
    const energydlg::Outcome outcome = energydlg::openConfiguredDialog(m_qelmin, m_qelmin.m_valueBtn, dialog);
    deliverDialogReport(page, entry, outcome);
}

void KEnergyAssistHandle::deliverDialogReport(const PageKey& page, const PendingJsCallBack& entry,
                                              const energydlg::Outcome& outcome)
{
    // A failure text outweighs the report, which may be partly filled: with control 1 and no
    // account service it already holds "next_page", yet the page gets only "account service
    // unavailable" and an empty map.
    if (!outcome.failure.isEmpty()) {
        callBack(entry, false, outcome.failure, QVariantMap());
        return;
    }
    // Uses the page's own position, not the last one named; it is empty for a page that never
    // called getQelminConfig.
    const QVariantMap collectInfo = energyusage::usageData(outcome.report, m_showPositions.value(page), m_energy);
    callBack(entry, true, QString(), {{QStringLiteral("collectInfo"), collectInfo}});
}
