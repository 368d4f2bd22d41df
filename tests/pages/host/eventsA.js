// Page A of two that listen to the same event (page B: eventsB.js). A dispatches in its
// own context, then removes its listeners; only a dispatch to every page reaches B.
var seen = [];
addEventListener("shared", function (value) { seen.push(value); });
// B has started by the time a timer runs: pages start in one turn.
setTimeout(function () {
    dispatchEvent("shared", true, "from A");
    removeEventListener("shared");
    dispatchEvent("shared", false, "to every page");
    var ok = JSON.stringify(seen) === JSON.stringify(["from A"]);
    console.log("A saw " + JSON.stringify(seen));
    host.exit(ok ? 0 : 1);
}, 0);
