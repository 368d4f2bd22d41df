// A refused request: the report adds the call, the argument and what it must be.
CopilotIpcClient.getGuideContent(5, function () {});
