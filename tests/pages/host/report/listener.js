// A module error in a listener of the module's events.
var copilot = createCopilot({});
addEventListener("report.event", function () {
    copilot.stopQuestion(5);
});
setTimeout(function () { dispatchEvent("report.event", true, 1); }, 0);
