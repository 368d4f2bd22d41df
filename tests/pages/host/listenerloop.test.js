// A listener that dispatches its own event overflows the stack: the test fails, naming it,
// and the next one still runs.
test("recursion", function () {
    var depth = 0;
    addEventListener("again", function () { ++depth; dispatchEvent("again", true, depth); });
    dispatchEvent("again", true, 0);
});
test("after", function () { assert.ok(true); });
