// With --devtools a page ends by host.exit, as it would without.
console.log("waiting for the debugger");
setTimeout(function () { host.exit(5); }, 10000);
