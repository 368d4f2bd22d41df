// Each console level on its own stream: log and info to stdout, warn and error to stderr.
console.log("log-to-out");
console.info("info-to-out");
console.warn("warn-to-err");
console.error("error-to-err");
