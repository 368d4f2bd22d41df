// What a page says after its host.exit never reaches the output, on either core.
console.log("before exit");
host.exit(6);
console.log("said after exit");
