// A module error in a timer.
var copilot = createCopilot({});
setTimeout(function () {
    copilot.stopQuestion(5);
}, 0);
