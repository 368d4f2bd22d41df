// A value nested far deeper than a stack holds prints as its text, and the page goes on.
var deep = {};
for (var i = 0; i < 100000; ++i)
    deep = {next: deep};
console.log("deep:", deep);
