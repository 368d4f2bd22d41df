#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <hostapp/iaccount.h>
#include <hostapp/kprivilegeresource.h>

#include "jsobject/kjscall.h"
#include "kenergyconfig.h"
#include "kenergydialogs.h"
#include "kenergytipdecision.h"

// The energy assistant: fetches the remote tip configuration, evaluates the signed-in
// account's energy against it and tells the page what to show, either to the callback
// that asked or as the AiEnergy event "notityShowConsumeTip".
class KEnergyAssistHandle : public QObject
{
    Q_OBJECT
public:
    // The one handle, made on first use and destroyed at program end; null without an
    // application object (the host services hang off it).
    static KEnergyAssistHandle* instance();

    // The host's E_FAIL, a status some refusals answer without text.
    static constexpr int kEFail = int(0x80004005);

    // The page's AiEnergy methods (bound in KJObjAiEnergy's member table, which checks the
    // object and the argument count). Callbacks and show positions are kept per page (by
    // the calling context), so pages sharing the process each get their own answers and state.
    int getQelminConfig(kjs::Call& call);
    int updatePrivilegeInfo(kjs::Call& call);
    int openCustomConfigDialog(kjs::Call& call);

public slots:
    void onNotifyShowConsumeTip();

private:
    KEnergyAssistHandle();
    ~KEnergyAssistHandle() override;

    // A page: the first number and the 64-bit number of its calling context.
    using PageKey = QPair<qint32, qint64>;
    static PageKey pageOf(const JSCallContext& context) { return PageKey(context.id, context.id64); }

    void fetchQelminConfig(const PendingJsCallBack& callback);
    void queryPrivileges(const PendingJsCallBack& callback, bool fromNotification);
    // Keeps the callback as the page's dialog callback and opens the dialog of the type.
    void openDialog(const QString& dlgType, const PendingJsCallBack& callback);
    void setShowPosition(const JSCallContext& page, const QString& position);

    void onQelminConfigResult(const PageKey& page, QelminStatus status, const QList<QJsonObject>& configs);
    void onPrivilegeInfoResult(const PageKey& page, const KPrivilegeInfoMap& privileges, bool fromNotification);
    void deliverState(const PendingJsCallBack& target, const QVariantMap& state);
    PendingJsCallBack pendingCallback(const PageKey& page, const QString& key) const;
    void showPayDialog(const PageKey& page);
    void showConfiguredDialog(const PageKey& page, const QString& dialogName);
    // The page's "consumeDlg" entry; false when it cannot be answered.
    bool dialogCallback(const PageKey& page, PendingJsCallBack& entry) const;
    void deliverDialogReport(const PageKey& page, const PendingJsCallBack& entry, const energydlg::Outcome& outcome);

    energytip::Config m_qelmin;
    energytip::State m_energy;
    // Under "qelmin", "privilege" and "consumeDlg" per page.
    QMap<QPair<PageKey, QString>, PendingJsCallBack> m_pendingCallbacks;
    QMap<PageKey, QString> m_showPositions;
    // The position a page named last: the privilege change event goes to every page at
    // once, so it is evaluated for this one.
    QString m_lastShowPosition;
};
