// A module error in a callback of the module's.
var copilot = createCopilot({});
CopilotIpcClient.getGuideContent({data: "x"}, function () {
    copilot.stopQuestion(5);
});
