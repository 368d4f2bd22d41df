// What a page author sees of module objects when printing them.
var copilot = createCopilot({});
console.log(copilot);
console.log({request: CopilotIpcClient.Request});
console.log("as text: " + copilot);
host.exit(0);
