// Page B (see eventsA.js): its listener must see only the dispatch to every page.
var seen = [];
addEventListener("shared", function (value) {
    seen.push(value);
    console.log("B saw " + JSON.stringify(seen));
    host.exit(JSON.stringify(seen) === JSON.stringify(["to every page"]) ? 0 : 1);
});
