// A page of tests that defines none: the run fails instead of reporting success.
console.log("no test here");
