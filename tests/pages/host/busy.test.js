// A test that never ends its loop: the time-out says the page was running script.
test("busy", function () {
    for (;;) {}
});
