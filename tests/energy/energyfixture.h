#pragma once

// The host side of the energy tests: one account service and one remote configuration
// service for the whole process (the energy handle connects to the account service once),
// a fresh configuration store per test, and helpers that drive AiEnergy as a page does.

#include <memory>

#include <QJsonObject>
#include <QTemporaryDir>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kprivilegeresource.h>

#include "jstestkit.h"

namespace energytest {

KAccountSdkProxy& accounts();
KPrivilegeResource& qelmin();

// A complete tip configuration: state bounds 0.1 / 0.3, thresholds 0.5 / 0.3 / 0.1,
// hover control 1 with "Left: ", the button control 3 with a web URL, and the show
// positions "task_pane" (on) and "off_pane" (off).
QJsonObject baseConfig();
// A copy of the configuration with one member of one section replaced.
QJsonObject withMember(QJsonObject config, const QString& section, const QString& member, const QJsonValue& value);

KPrivilegeInfo privilege(const QString& id, qint64 total, qint64 consumed, qint64 expirySecs = -1);

class EnergyTest : public testkit::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    IJSExtentionObject* energy();
    RecordingDispatcher& dispatcher();

    // Fetches a configuration for the position through the page call; answers the
    // callback's arguments.
    testkit::CallbackArgs fetch(const QJsonObject& config, const QString& position = QStringLiteral("task_pane"));
    // Makes the account hold the points privilege (and nothing else).
    void setPoints(qint64 total, qint64 consumed);
    // The page asks for the energy state; answers the callback's arguments (success false
    // and empty data when no callback came).
    testkit::CallbackArgs askState(bool* called = nullptr);
    // The account service reports a change; answers the event's arguments.
    testkit::CallbackArgs notify(bool* dispatched = nullptr);

    // The text of a marker of the signed-in user, read from the store.
    QString marker(const QString& name) const;
    void setMarker(const QString& name, const QString& text) const;

    testkit::CallbackArgs lastCallback() const;

    std::unique_ptr<QTemporaryDir> m_storeDir;
    QString m_storeFile;
};

} // namespace energytest
