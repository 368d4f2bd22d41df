// A listener that dispatches its own event: the recursion ends in a reported overflow.
var depth = 0;
addEventListener("again", function () {
    ++depth;
    dispatchEvent("again", true, depth);
});
dispatchEvent("again", true, 0);
console.log("the recursion ended at depth " + depth);
