// A request whose callback is no function: the module answers success and drops the
// answers; the host warns.
var sent = CopilotIpcClient.getGuideContent({data: "{}"}, "notfn");
console.log("sent " + sent.success);
