#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <hostapp/iaccount.h>
#include <hostapp/kprivilegeresource.h>

#include "jsobject/kjsargs.h"
#include "kenergyconfig.h"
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

    void getQelminConfig(const PendingJsCallBack& callback);
    void updatePrivilegeInfo(const PendingJsCallBack& callback, bool fromNotification);
    // Keeps the callback as the one dialog callback and opens the dialog of the type.
    void openCustomConfigDialog(const QString& dlgType, const PendingJsCallBack& callback);

    void setShowPosition(const QString& position) { m_showPosition = position; }

public slots:
    void onNotifyShowConsumeTip();

private:
    KEnergyAssistHandle();
    ~KEnergyAssistHandle() override;

    void onQelminConfigResult(QelminStatus status, const QList<QJsonObject>& configs);
    void onPrivilegeInfoResult(const KPrivilegeInfoMap& privileges, bool fromNotification);
    void deliverState(const PendingJsCallBack& target, const QVariantMap& state);
    void showPayDialog();
    void showConfiguredDialog(const QString& dialogName);
    // The "consumeDlg" entry; false when it cannot be answered.
    bool dialogCallback(PendingJsCallBack& entry) const;
    void deliverDialogReport(const PendingJsCallBack& entry, bool configured, const QVariantMap& report);

    KEnergyConfig m_qelmin;
    KEnergyState m_energy;
    QMap<QString, PendingJsCallBack> m_pendingCallbacks;
    QString m_showPosition;
};
