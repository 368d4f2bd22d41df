// A request the service never answers keeps the page, as a timer does: the time-out then
// says what was still pending.
CopilotIpcClient.getGuideContent({data: "never answered"}, function () {});
setTimeout(function () {}, 600000);
