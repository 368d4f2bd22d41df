#include "kenergydialogs.h"

#include <QApplication>
#include <QUrl>
#include <QWidget>

#include <hostapp/kaccountsdkproxy.h>
#include <hostapp/kcoreapplication.h>
#include <hostapp/kprivilegeresource.h>
#include <orvlite/kjsapiutil.h>

namespace energydlg {

namespace {

QString text(const QVariantMap& map, const char* name)
{
    return map.value(QLatin1String(name)).toString();
}

QString payCsource(const QVariantMap& source)
{
    return text(source, "csource") + QStringLiteral("&payconfig=") + text(source, "payconfig")
           + QStringLiteral("&sku_key=") + text(source, "sku_key");
}

// Addresses from the remote configuration are opened only as web pages, never as
// script, file or other local schemes.
bool isWebUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The pay page is parented to whatever window is active; 0 when none is.
void upgradeMember(const QString& csource)
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (!account)
        return;
    const qint64 parentWidget = qint64(reinterpret_cast<quintptr>(QApplication::activeWindow()));
    account->upgradeMember({{QStringLiteral("csource"), csource}, {QStringLiteral("parentWidget"), parentWidget}});
}

void showInnerUrl(const QVariantMap& cfg)
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    KPrivilegeResource* resource = app ? app->getPrivilegeResource() : nullptr;
    if (!resource)
        return;
    const QVariantMap innerUrl{
        {QStringLiteral("height"), cfg.value(QStringLiteral("height"))},
        {QStringLiteral("width"), cfg.value(QStringLiteral("width"))},
        {QStringLiteral("link"), cfg.value(QStringLiteral("value_btn_url"))},
    };
    const QVariantMap info{
        {QStringLiteral("button_text"), cfg.value(QStringLiteral("value_btn_text"))},
        {QStringLiteral("jump_type"), QStringLiteral("innerurl")},
        {QStringLiteral("innerurl"), innerUrl},
    };
    resource->afterClickQelminInfo(JsonHelper::convertStringToQJson(JsonHelper::variantMapSerialize(info)));
}

} // namespace

Outcome openPayDialog(const KEnergyConfig& config)
{
    Outcome outcome;
    if (config.isEmpty())
        return outcome;
    upgradeMember(payCsource(config.m_hoverTips));
    outcome.configured = true;
    outcome.report = {
        {QStringLiteral("energy_action"), QStringLiteral("hover")},
        {QStringLiteral("button_name"), QStringLiteral("pay")},
        {QStringLiteral("next_page"), QStringLiteral("pay_page")},
    };
    return outcome;
}

Outcome openConfiguredDialog(const KEnergyConfig& config, const QVariantMap& cfg, ConfiguredDialog dialog)
{
    Outcome outcome;
    const bool consume = dialog == ConfiguredDialog::Consume;
    const QString url = text(cfg, consume ? "value_btn_url" : "url");
    const int control = cfg.value(QLatin1String(consume ? "value_btn_ctl" : "click_control")).toInt();
    if (config.isEmpty() || url.isEmpty())
        return outcome;
    // The address that would be opened must be a web page.
    if ((control == 3 && !isWebUrl(url)) || (control == 2 && !isWebUrl(text(cfg, "value_btn_url"))))
        return outcome;
    outcome.configured = true;
    QVariantMap& report = outcome.report;
    report.insert(QStringLiteral("energy_action"), consume ? QStringLiteral("tips_show") : QStringLiteral("show"));
    report.insert(QStringLiteral("button_name"), consume ? QStringLiteral("pay") : QStringLiteral("energy_icon"));
    switch (control) {
    case 1:
        upgradeMember(payCsource(cfg));
        report.insert(QStringLiteral("next_page"), QStringLiteral("pay_page"));
        break;
    case 2:
        showInnerUrl(cfg);
        report.insert(QStringLiteral("next_page"), QStringLiteral("frame_url"));
        break;
    case 3:
        report.insert(QStringLiteral("jump_url"), url);
        report.insert(QStringLiteral("next_page"), QStringLiteral("tab_url"));
        break;
    default:
        break;
    }
    return outcome;
}

} // namespace energydlg
