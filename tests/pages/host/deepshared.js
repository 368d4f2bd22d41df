// A value whose parts are each reached twice, at once and through a long chain, is as deep
// as the chains make it: it prints as its text, and the page goes on.
var bottom = {};
for (var level = 0; level < 40; ++level) {
    var chain = bottom;
    for (var i = 0; i < 900; ++i)
        chain = {next: chain};
    bottom = {a: chain, b: bottom};
}
console.log("deep:", bottom);
