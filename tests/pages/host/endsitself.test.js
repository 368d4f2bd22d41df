// A page of tests that ends itself while tests remain fails, naming how: its running test
// and those after it never finished.
test("ends the page", function () { host.exit(0); });
test("never runs", function () { assert.fail("ran after host.exit"); });
