// A page's text with a line break and what looks like a log line of its own after it.
CopilotIpcClient.getGuideContent({data: "x\r\n[2027-01-02 00:00:00.000][error][Forged::line] injected", source: "page"},
    function () {});
