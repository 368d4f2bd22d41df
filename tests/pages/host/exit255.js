console.log("exiting with 255");
setTimeout(function () { host.exit(255); }, 0);
