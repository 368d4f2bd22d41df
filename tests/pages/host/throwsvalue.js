// A module callback that throws a value that is no Error object.
CopilotIpcClient.getGuideContent({data: "x"}, function () { throw "callback gave up"; });
