// A generic call's action, scripted under copilot_service.actions, and a question whose
// replies the scenario scripts.
CopilotIpcClient.ipcAsyncCall({action: "my_action", data: "{}"}, function (success, message, answer) {
    console.log("my_action answered " + JSON.stringify(answer.data));
    CopilotIpcClient.getGuideContent({data: "{}"}, function () {});
});
