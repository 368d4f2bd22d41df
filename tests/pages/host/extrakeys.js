// An answer's entries beyond the known ones reach the page's callback unchanged.
CopilotIpcClient.getGuideContent({data: "{}"}, function (success, message, answer) {
    console.log("extra entries " + JSON.stringify([answer.progress, answer.stage]));
});
