#pragma once

#include <QString>
#include <QVariantMap>

#include "kenergyconfig.h"

// The dialogs the energy widget opens. The module shows nothing itself: the host opens
// its pay page or a framed page, or the page opens a tab with the URL it is given.
namespace energydlg {

struct Outcome
{
    // Why nothing was opened (no configuration, no URL, no host service); empty when
    // the dialog opened.
    QString failure;
    // "energy_action", "button_name", "next_page" (and "jump_url" for a tab).
    QVariantMap report;
};

enum class ConfiguredDialog { Consume, Privilege };

// The host's membership pay page with the hover tip's pay parameters.
Outcome openPayDialog(const energytip::Config& config);
// The dialog that the button configuration cfg describes.
Outcome openConfiguredDialog(const energytip::Config& config, const QVariantMap& cfg, ConfiguredDialog dialog);

} // namespace energydlg
