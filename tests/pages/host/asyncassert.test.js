// An assertion that fails inside a module callback fails its test at once.
test("fails in a callback", function (done) {
    CopilotIpcClient.getGuideContent({data: "x"}, function () { assert.equal(1, 2, "callback assertion"); done(); });
});
