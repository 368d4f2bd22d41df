// A script outside the page's folder.
window.leaked = "tessivane-secret-4b1d";
