// Unpaired surrogates of a page's texts: the service gets them as the page had them, and
// the program's console and report write them as their JSON escapes.
CopilotIpcClient.Request.getGuideContent({data: {v: "\u0000\ud800x"}, source: "s\udc00"}, function () {});
var sent = host.copilotService.requests("get_guide_content").pop().params;
console.log("sent", sent.data === '{"v":"\\u0000\\ud800x"}' && sent.source === "s\udc00",
            {v: "\ud800x", "\udc00": "\udbff", pair: "\ud83d\ude00"});
throw {reason: "\ud800"};
