// Listeners and callbacks the module stores wait for events that may never come: they do
// not keep the page. The page ends by itself with 0 once its one request is answered.
var copilot = createCopilot({});
copilot.registerEventNotify(function () {});
copilot.registerSceneNotify(function () {});
addEventListener("page.event", function () {});
AiEnergy.addEventListener("notityShowConsumeTip", function () {});
AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
    AiEnergy.updatePrivilegeInfo({}, function (ok, message, state) {
        console.log("energy state", JSON.stringify(state));
    });
});
CopilotIpcClient.getGuideContent({data: "last"}, function (ok) { console.log("answered", ok); });
