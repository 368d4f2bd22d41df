// A page of tests that closes its view while tests remain fails, naming how.
test("closes the view", function (done) { setTimeout(function () { host.closeView(); done(); }, 0); });
test("never runs", function () { assert.fail("ran after host.closeView"); });
