// Loaded by frames that must not load the page's files: it tells the page it ran.
parent.postMessage("probe ran", "*");
