// A module error in the page's top-level code.
var copilot = createCopilot({});
copilot.stopQuestion(5);
