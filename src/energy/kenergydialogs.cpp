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

const QString kConfigEmpty = QStringLiteral("qelmin config is empty");

// The pay page is parented to whatever window is active; 0 when none is. Answers why
// it could not be opened, or an empty text.
QString upgradeMember(const QString& csource)
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (!account)
        return QStringLiteral("account service unavailable");
    const qint64 parentWidget = qint64(reinterpret_cast<quintptr>(QApplication::activeWindow()));
    account->upgradeMember({{QStringLiteral("csource"), csource}, {QStringLiteral("parentWidget"), parentWidget}});
    return QString();
}

// Hands the framed page (link, its button text and size) to the host; answers why it
// could not, or an empty text.
QString showInnerUrl(const QString& link, const QString& buttonText, const QVariantMap& cfg)
{
    KCoreApplication* app = KCoreApplication::coreInstance();
    KPrivilegeResource* resource = app ? app->getPrivilegeResource() : nullptr;
    if (!resource)
        return QStringLiteral("privilege resource unavailable");
    const QVariantMap innerUrl{
        {QStringLiteral("height"), cfg.value(QStringLiteral("height"))},
        {QStringLiteral("width"), cfg.value(QStringLiteral("width"))},
        {QStringLiteral("link"), link},
    };
    const QVariantMap info{
        {QStringLiteral("button_text"), buttonText},
        {QStringLiteral("jump_type"), QStringLiteral("innerurl")},
        {QStringLiteral("innerurl"), innerUrl},
    };
    resource->afterClickQelminInfo(JsonHelper::convertStringToQJson(JsonHelper::variantMapSerialize(info)));
    return QString();
}

} // namespace

Outcome openPayDialog(const energytip::Config& config)
{
    Outcome outcome;
    outcome.failure = config.isEmpty() ? kConfigEmpty : upgradeMember(payCsource(config.m_hoverTips));
    if (!outcome.failure.isEmpty())
        return outcome;
    outcome.report = {
        {QStringLiteral("energy_action"), QStringLiteral("hover")},
        {QStringLiteral("button_name"), QStringLiteral("pay")},
        {QStringLiteral("next_page"), QStringLiteral("pay_page")},
    };
    return outcome;
}

Outcome openConfiguredDialog(const energytip::Config& config, const QVariantMap& cfg, ConfiguredDialog dialog)
{
    Outcome outcome;
    const bool consume = dialog == ConfiguredDialog::Consume;
    const QString url = text(cfg, consume ? "value_btn_url" : "url");
    const int control = cfg.value(QLatin1String(consume ? "value_btn_ctl" : "click_control")).toInt();
    // The address that would be opened must be a web page.
    if (config.isEmpty() || url.isEmpty() || ((control == 2 || control == 3) && !isWebUrl(url))) {
        outcome.failure = kConfigEmpty;
        return outcome;
    }
    QVariantMap& report = outcome.report;
    switch (control) {
    case 1:
        outcome.failure = upgradeMember(payCsource(cfg));
        report.insert(QStringLiteral("next_page"), QStringLiteral("pay_page"));
        break;
    case 2:
        // The privilege dialog frames its own page; it has no button text of its own.
        outcome.failure = showInnerUrl(url, consume ? text(cfg, "value_btn_text") : QString(), cfg);
        report.insert(QStringLiteral("next_page"), QStringLiteral("frame_url"));
        break;
    case 3:
        report.insert(QStringLiteral("jump_url"), url);
        report.insert(QStringLiteral("next_page"), QStringLiteral("tab_url"));
        break;
    default:
        break;
    }
    report.insert(QStringLiteral("energy_action"), consume ? QStringLiteral("tips_show") : QStringLiteral("show"));
    report.insert(QStringLiteral("button_name"), consume ? QStringLiteral("pay") : QStringLiteral("energy_icon"));
    return outcome;
}

} // namespace energydlg
