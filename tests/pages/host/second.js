// Runs beside a page that throws: its own end is unaffected.
setTimeout(function () { console.log("second page done"); host.exit(0); }, 50);
