// The page tests run offscreen on every lane: a Windows program gets its settings too.
console.log("platform " + host.views.platform());
