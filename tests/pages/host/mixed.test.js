test("passes", function () { assert.equal(1 + 1, 2); });
test("fails by assertion", function () { assert.equal(1, 2); });
test("fails asynchronously", function (done) { setTimeout(function () { done(new Error("late")); }, 0); });
