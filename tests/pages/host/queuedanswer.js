// The answer reaches the page while the page is busy for ever: its callback is queued to
// the page and never runs, and the time-out says so.
CopilotIpcClient.getGuideContent({data: "queued"}, function () { console.log("never runs"); });
for (;;)
    getAllEventInfo(); // a trip to the host each time: host work runs in between
