console.log("before exit");
setTimeout(function () { host.exit(7); }, 0);
