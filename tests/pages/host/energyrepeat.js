// The energy state after a privilege change: the tip it shows is remembered in the
// configuration store, so a second run with the same store shows it no more.
AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
    AiEnergy.addEventListener("notityShowConsumeTip", function (ok, message, state) {
        console.log("energy state: " + JSON.stringify(state));
    });
    host.account.load({privileges: {ai_points_cn: {id: "pts-1", total: 1000, consumed: 600, expiry: -1}}});
    host.account.notifyPrivilegeChanged();
});
