// The service stops answering after the stream's first part: the page waits for the rest
// until its time-out, which names the request.
CopilotIpcClient.getGuideContent({data: "d"}, function (ok, message, data) {
    console.log("part: " + data.data.content);
});
